/*
 * Makes folders with mode 0700 and reads permission bits to tell whether others may read a path.
 */
#include "platform/private_files.h"

#include "platform/system_error.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace platform {

std::error_code CreatePrivateFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), S_IRWXU) == 0 || errno == EEXIST) {
        std::error_code error;
        // EEXIST also comes when a plain file has the name, so the kind is checked.
        if (std::filesystem::is_directory(folder, error)) {
            return {};
        }
    }
    return LastSystemError();
}

std::error_code MakePrivateFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error) {
        // Changes the last folder only; those made above it keep their default mode.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
    }
    return error;
}

bool ReadableByOthers(const std::string& path) {
    struct stat status {};
    // One read bit is enough: 0640 gives true, 0600 false.
    return ::stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

} // namespace platform
