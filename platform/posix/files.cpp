/*
 * Carries out File's operations with POSIX descriptors kept in Handle. Each way of opening passes
 * the descriptor, or -1, to the constructor, which fetches the reason from errno. ReadAt and
 * WriteAt leave the current position alone, while Write moves it; all three repeat after a partial
 * transfer.
 */
#include "platform/files.h"

#include "platform/system_error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The records are the card holders' data: the user's alone, whatever the
// umask.
constexpr mode_t kPrivateFileMode = S_IRUSR | S_IWUSR;

// Has to follow the system call directly, since LastSystemError reads errno and another call may
// overwrite it.
std::error_code Outcome(bool worked) {
    return worked ? std::error_code() : LastSystemError();
}

} // namespace

File File::CreateNew(const std::string& path, std::error_code& error) {
    // O_EXCL makes the open fail with EEXIST when the name is taken, even by a link.
    return File(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode),
                error);
}

File File::OpenForAppending(const std::string& path, std::error_code& error) {
    return File(::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC), error, true);
}

File File::OpenForReading(const std::string& path, std::error_code& error) {
    return File(::open(path.c_str(), O_RDONLY | O_CLOEXEC), error);
}

File File::OpenOrCreate(const std::string& path, std::error_code& error) {
    // The mode counts only when the file is made; an existing one keeps its permissions and its
    // bytes.
    return File(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kPrivateFileMode), error);
}

std::error_code File::Size(std::uint64_t& size) const {
    struct stat status {};
    if (::fstat(static_cast<int>(Handle), &status) != 0) {
        return LastSystemError();
    }
    size = static_cast<std::uint64_t>(status.st_size);
    return {};
}

std::error_code File::ReadAt(std::uint64_t offset, std::size_t count, std::string& bytes) const {
    // Makes room for the full count first. With 100 asked and 40 left in the file, one pread gives
    // 40, the next 0, and the string is cut to 40.
    bytes.resize(count);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t read = ::pread(static_cast<int>(Handle), bytes.data() + done, count - done,
                                     static_cast<off_t>(offset + done));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            bytes.clear();
            return LastSystemError();
        }
        if (read == 0) {
            break;
        }
        done += static_cast<std::size_t>(read);
    }
    bytes.resize(done);
    return {};
}

std::error_code File::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(static_cast<int>(Handle), bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            // A count of 0 sets no errno, so EIO stands for it; otherwise the failure could pass
            // as success.
            return count == 0 ? std::error_code(EIO, std::system_category()) : LastSystemError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return {};
}

std::error_code File::WriteAt(std::uint64_t offset, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::pwrite(static_cast<int>(Handle), bytes.data(), bytes.size(),
                                       static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count == 0 ? std::error_code(EIO, std::system_category()) : LastSystemError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
        // Keeps offset and remaining bytes in step: 4 of 10 bytes written at 100 leaves 6 for 104.
        offset += static_cast<std::uint64_t>(count);
    }
    return {};
}

std::error_code File::Truncate(std::uint64_t size) {
    return Outcome(::ftruncate(static_cast<int>(Handle), static_cast<off_t>(size)) == 0);
}

std::error_code File::Sync() {
    return Outcome(::fsync(static_cast<int>(Handle)) == 0);
}

std::error_code File::TryLock() {
    // LOCK_NB fails with EWOULDBLOCK, which IsHeldElsewhere tests for. The lock belongs to this
    // opening of the file, so a second opening is refused even within one program.
    return Outcome(::flock(static_cast<int>(Handle), LOCK_EX | LOCK_NB) == 0);
}

std::error_code File::Close() {
    if (Handle < 0) {
        return {};
    }
    const int fd = static_cast<int>(Handle);
    // Cleared before the close, so that the destructor cannot close the same number again, which
    // may by then belong to another file.
    Handle = -1;
    return Outcome(::close(fd) == 0);
}

bool CanWrite(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

} // namespace platform
