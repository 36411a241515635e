/*
 * Owns a system file descriptor and writes bytes to one in full.
 */
#include "settings/settings_file_descriptor.h"

#include <cerrno>
#include <unistd.h>

FileDescriptor::~FileDescriptor() {
    if (Fd >= 0) {
        ::close(Fd);
    }
}

bool FileDescriptor::Close() {
    const int fd = Fd;
    // Cleared before the call, so that the destructor never closes the same number again, even
    // after a failure.
    Fd = -1;
    return ::close(fd) == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            // A count of 0 sets no errno, so EIO is given as the reason.
            if (count == 0) {
                errno = EIO;
            }
            return false;
        }
        // After 4 of 10 bytes, the next round writes the remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

std::error_code LastSystemError() {
    return std::error_code(errno, std::generic_category());
}
