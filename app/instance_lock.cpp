/*
 * Lets one program at a time claim a settings file, by a lock file and a local socket that share a
 * name derived from the file's path. Acquire comes first: on success this object holds the lock
 * and answers later programs over the socket, and on refusal Holder and AskHolderToShow use the
 * same name to learn about the holder and reach it. The lock alone decides who is first; the
 * socket only carries one short question and its answer. The claim lasts as long as the lock
 * file's descriptor stays open.
 */
#include "app/instance_lock.h"

#include "reading/runtime_folder.h"

#include <QCryptographicHash>
#include <QLocalSocket>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Limits each single wait, not the whole exchange: connecting and then waiting for the answer can
// take about 4 seconds together.
constexpr int kAnswerMs = 2000;
// The line break marks the end of a message; both sides wait for a whole line before they compare.
const QByteArray kShowRequest = "show\n";
const QByteArray kShownAnswer = "shown\n";

// The same settings file by any of its names gives the same stem.
QString StemFor(const std::filesystem::path& settingsFile) {
    std::error_code ignored;
    // Resolves links and dots even when the last parts of the path do not exist, as with a
    // settings file not yet written.
    std::filesystem::path file = std::filesystem::weakly_canonical(settingsFile, ignored);
    // A failed resolution gives an empty path, which would hash alike for every settings file.
    if (file.empty()) {
        file = std::filesystem::absolute(settingsFile, ignored);
    }
    // The hash turns a path of any length into 24 characters without slashes. That also keeps the
    // name short enough for a Unix socket, whose path may hold only about 100 bytes.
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
    // The lock's descriptor is still open here, so the socket is gone before another program can
    // take the lock and make its own.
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
    const std::string lockFile = (Stem + QStringLiteral(".lock")).toStdString();
    // O_CLOEXEC matters for the lock: a child program that inherited the descriptor would keep the
    // settings file claimed after this program has ended.
    LockFile = std::make_unique<FileDescriptor>(
        ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
    const int fd = LockFile->Get();
    if (!LockFile->Valid()) {
        return true;
    }
    // Does not wait. Only EWOULDBLOCK means that another program holds the lock; after any other
    // error the program may start. The descriptor stays open on refusal, since Holder reads the
    // number through it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return errno != EWOULDBLOCK;
    }
    // Written only once the lock is held, so a refused program never wipes the holder's number. A
    // failed write is ignored: the number serves messages, not the lock.
    const std::string pid = std::to_string(::getpid()) + "\n";
    [[maybe_unused]] const bool written =
        ::ftruncate(fd, 0) == 0 &&
        ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
    const QString socket = Stem + QStringLiteral(".socket");
    // A socket file left by a program that crashed would make listen fail. Holding the lock shows
    // that no running holder is using it.
    QLocalServer::removeServer(socket);
    Server.setSocketOptions(QLocalServer::UserAccessOption);
    Server.listen(socket);
    return true;
}

std::optional<qint64> InstanceLock::Holder() const {
    // Zeroed and read one byte short, so the text is terminated for strtoll: "4711\n" gives 4711.
    char text[32] = {};
    if (!LockFile || !LockFile->Valid() ||
        ::pread(LockFile->Get(), text, sizeof text - 1, 0) <= 0) {
        return std::nullopt;
    }
    char* end = nullptr;
    const long long pid = std::strtoll(text, &end, 10);
    if (end == text || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

bool InstanceLock::AskHolderToShow() const {
    QLocalSocket socket;
    socket.connectToServer(Stem + QStringLiteral(".socket"));
    if (!socket.waitForConnected(kAnswerMs)) {
        return false;
    }
    socket.write(kShowRequest);
    socket.flush();
    // The answer may come in pieces; each new piece starts another wait of up to kAnswerMs.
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
            // Half a line stays in the socket's buffer until the next readyRead.
            if (!socket->canReadLine()) {
                return;
            }
            const bool asked = socket->readLine() == kShowRequest;
            if (asked && OnShowAsked) {
                OnShowAsked();
            }
            // Without a handler the asker gets "no window", which AskHolderToShow turns into
            // false.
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
