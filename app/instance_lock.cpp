/*
 * Keeps a second program off a settings file and lets it ask the first to come forward. The file's
 * path is turned into a stem that both programs compute alike, and the lock and the socket are
 * named from it. Acquire takes the lock and then listens; when it returns false, Holder and
 * AskHolderToShow are the calls to make. The exchange is one line each way, and the holder
 * confirms only if OnShowAsked is set.
 */
#include "app/instance_lock.h"

#include "platform/utf8_path.h"
#include "reading/runtime_folder.h"

#include <QCryptographicHash>
#include <QLocalSocket>

#include <string>

namespace {

// Limits each single wait, not the whole exchange.
constexpr int kAnswerMs = 2000;
const QByteArray kShowRequest = "show\n";
const QByteArray kShownAnswer = "shown\n";

// The same settings file by any of its names gives the same stem.
QString StemFor(const std::filesystem::path& settingsFile) {
    std::error_code ignored;
    std::filesystem::path file = std::filesystem::weakly_canonical(settingsFile, ignored);
    // An empty result means the path could not be resolved, so the absolute path is hashed
    // instead.
    if (file.empty()) {
        file = std::filesystem::absolute(settingsFile, ignored);
    }
    // Hashing gives a name of fixed length without path separators; 24 hex digits keep 96 bits of
    // it.
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(platform::Utf8Path(file)),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    const std::filesystem::path folder = ProgramRuntimeFolder();
    return QString::fromStdString(platform::Utf8Path(folder / ("instance-" + hash.toStdString())));
}

} // namespace

InstanceLock::InstanceLock(const std::filesystem::path& settingsFile)
    : Stem(StemFor(settingsFile)) {
    connect(&Server, &QLocalServer::newConnection, this, &InstanceLock::AnswerLaterProgram);
}

InstanceLock::~InstanceLock() {
    Server.close();
}

bool InstanceLock::Acquire() {
    MakeProgramRuntimeFolder(); // failing, the lock below cannot be made
    switch (LockFile.Take((Stem + QStringLiteral(".lock")).toStdString())) {
    case platform::InstanceLockFile::Outcome::HeldElsewhere:
        return false;
    // The program runs on without a lock and without listening.
    case platform::InstanceLockFile::Outcome::Unavailable:
        return true;
    case platform::InstanceLockFile::Outcome::Taken:
        break;
    }
    const QString socket = Stem + QStringLiteral(".socket");
    // A program that crashed can leave its socket file behind, which would make listen fail.
    // Removing it is right only with the lock held, since no living holder can then own it.
    QLocalServer::removeServer(socket);
    Server.setSocketOptions(QLocalServer::UserAccessOption);
    Server.listen(socket);
    return true;
}

std::optional<qint64> InstanceLock::Holder() const {
    return LockFile.Holder();
}

bool InstanceLock::AskHolderToShow() const {
    QLocalSocket socket;
    socket.connectToServer(Stem + QStringLiteral(".socket"));
    if (!socket.waitForConnected(kAnswerMs)) {
        return false;
    }
    socket.write(kShowRequest);
    socket.flush();
    // An answer may arrive in pieces, so waiting goes on until a full line is there.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kAnswerMs)) {
            return false;
        }
    }
    return socket.readLine() == kShownAnswer;
}

void InstanceLock::AnswerLaterProgram() {
    // One signal may stand for several waiting connections.
    while (QLocalSocket* socket = Server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A partial line stays buffered until the next readyRead.
            if (!socket->canReadLine()) {
                return;
            }
            const bool asked = socket->readLine() == kShowRequest;
            if (asked && OnShowAsked) {
                OnShowAsked();
            }
            socket->write(asked && OnShowAsked ? kShownAnswer : QByteArray("no window\n"));
            // Pending data is still written before the socket closes; the disconnected signal then
            // deletes it.
            socket->disconnectFromServer();
        });
    }
}

QString SettingsInUseMessage(const std::filesystem::path& settingsFile,
                             std::optional<qint64> holder) {
    return QStringLiteral("The settings file %1 is in use by another KORAVEN%2; only one "
                          "window or service runs for a settings file.")
        .arg(QString::fromStdString(platform::Utf8Path(settingsFile)),
             holder ? QStringLiteral(" (process %1)").arg(*holder) : QString());
}
