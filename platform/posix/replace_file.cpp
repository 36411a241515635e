#include "platform/replace_file_steps.h"

#include "platform/system_error.h"

#include <filesystem>
#include <sys/stat.h>

namespace platform {

void HoldWhileWritten(File& temporary) {
    // Nobody else knows the new name yet: the lock cannot be refused.
    temporary.TryLock();
}

std::error_code KeepPermissionsOf(const std::string& file, const std::string& temporary) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 ||
        ::chmod(temporary.c_str(), status.st_mode & 07777) == 0) {
        return {};
    }
    return LastSystemError();
}

std::error_code MoveOver(const std::string& temporary, const std::string& file) {
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (error) {
        return error;
    }
    // Brings the rename in the folder to the disk, so that a power loss
    // cannot undo it. A folder that cannot be synced (some network shares)
    // is let be.
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    File opened = File::OpenForReading(folder.empty() ? "." : folder.string(), error);
    if (opened.IsOpen()) {
        opened.Sync();
    }
    return {};
}

bool RemoveUnlessHeld(const std::string& file) {
    std::error_code error;
    if (std::filesystem::is_symlink(file, error)) {
        return false;
    }
    File leftover = File::OpenForReading(file, error);
    return !error && !leftover.TryLock() && std::filesystem::remove(file, error);
}

} // namespace platform
