#include "app/instance_lock.h"

#include "reading/runtime_folder.h"

#include <QCryptographicHash>
#include <QLocalSocket>

namespace {

constexpr int kAnswerMs = 2000;
const QByteArray kShowRequest = "show\n";
const QByteArray kShownAnswer = "shown\n";

// The same settings file by any of its names gives the same stem.
QString StemFor(const std::filesystem::path& settingsFile) {
    std::error_code ignored;
    std::filesystem::path file = std::filesystem::weakly_canonical(settingsFile, ignored);
    if (file.empty()) {
        file = std::filesystem::absolute(settingsFile, ignored);
    }
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(file.string()),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(24);
    const std::filesystem::path folder = ProgramRuntimeFolder();
    return QString::fromStdString((folder / ("instance-" + hash.toStdString())).string());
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
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(Stem.toStdString()).parent_path();
    std::filesystem::create_directories(folder, error);
    if (!error) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
    }
    Lock = std::make_unique<QLockFile>(Stem + QStringLiteral(".lock"));
    // Held for the program's whole run: never taken for stale by its age.
    Lock->setStaleLockTime(0);
    if (!Lock->tryLock(0)) {
        return Lock->error() != QLockFile::LockFailedError;
    }
    const QString socket = Stem + QStringLiteral(".socket");
    QLocalServer::removeServer(socket);
    Server.setSocketOptions(QLocalServer::UserAccessOption);
    Server.listen(socket);
    return true;
}

std::optional<qint64> InstanceLock::Holder() const {
    qint64 pid = 0;
    QString host;
    QString application;
    if (Lock && Lock->getLockInfo(&pid, &host, &application)) {
        return pid;
    }
    return std::nullopt;
}

bool InstanceLock::AskHolderToShow() const {
    QLocalSocket socket;
    socket.connectToServer(Stem + QStringLiteral(".socket"));
    if (!socket.waitForConnected(kAnswerMs)) {
        return false;
    }
    socket.write(kShowRequest);
    socket.flush();
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kAnswerMs)) {
            return false;
        }
    }
    return socket.readLine() == kShownAnswer;
}

void InstanceLock::AnswerLaterProgram() {
    while (QLocalSocket* socket = Server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                return;
            }
            const bool asked = socket->readLine() == kShowRequest;
            if (asked && OnShowAsked) {
                OnShowAsked();
            }
            socket->write(asked && OnShowAsked ? kShownAnswer : QByteArray("no window\n"));
            socket->disconnectFromServer();
        });
    }
}

QString SettingsInUseMessage(const std::filesystem::path& settingsFile,
                             std::optional<qint64> holder) {
    return QStringLiteral("The settings file %1 is in use by another KORAVEN%2; only one "
                          "window or service runs for a settings file.")
        .arg(QString::fromStdString(settingsFile.string()),
             holder ? QStringLiteral(" (process %1)").arg(*holder) : QString());
}
