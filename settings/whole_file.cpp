#include "settings/whole_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/settings_file_descriptor.h"

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";

// Opens a new file beside the file under a name no other writer has, and
// holds an exclusive lock on it while it is written and renamed: the lock
// tells a writer at work from a file that a stopped program left behind.
// The open file, or -1; the name in `name`.
int CreateTemporaryFor(const std::filesystem::path& file, std::string& name) {
    name = file.string() + ".XXXXXX" + std::string(kTemporarySuffix);
    const int fd = ::mkostemps(name.data(), static_cast<int>(kTemporarySuffix.size()), O_CLOEXEC);
    if (fd >= 0) {
        ::flock(fd, LOCK_EX);
    }
    return fd;
}

bool WriteAndSync(int fd, std::string_view bytes, std::optional<mode_t> mode) {
    return WriteAll(fd, bytes) && (!mode || ::fchmod(fd, *mode) == 0) && ::fsync(fd) == 0;
}

// Brings a rename in the folder to the disk, so that a power loss cannot
// undo it. A folder that cannot be synced (some network shares) is let be.
void SyncFolderOf(const std::filesystem::path& file) {
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid()) {
        ::fsync(fd.Get());
    }
}

} // namespace

FileOutcome WriteWholeFile(const std::filesystem::path& file, std::string_view bytes,
                           std::string_view action) {
    std::optional<mode_t> mode;
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0) {
        mode = status.st_mode & 07777;
    }
    std::string temporary;
    FileDescriptor fd(CreateTemporaryFor(file, temporary));
    if (!fd.Valid()) {
        return DescribeFileError(action, file, LastSystemError());
    }
    std::error_code error;
    if (!WriteAndSync(fd.Get(), bytes, mode)) {
        error = LastSystemError();
    } else {
        std::filesystem::rename(temporary, file, error);
    }
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return DescribeFileError(action, file, error);
    }
    SyncFolderOf(file);
    if (!fd.Close()) {
        return DescribeFileError(action, file, LastSystemError());
    }
    return std::nullopt;
}

void RemoveLeftoverTemporaries(const std::filesystem::path& folder,
                               const std::function<bool(std::string_view)>& isOurs) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(kTemporarySuffix)) {
            continue;
        }
        // "<file>.<unique part>.tmp"
        const std::string_view stem =
            std::string_view(name).substr(0, name.size() - kTemporarySuffix.size());
        const std::size_t dot = stem.rfind('.');
        if (dot == std::string_view::npos || !isOurs(stem.substr(0, dot)) ||
            !entry.is_regular_file(error)) {
            continue;
        }
        FileDescriptor fd(::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (fd.Valid() && ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

FileOutcome CreatePrivateFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), S_IRWXU) == 0 || errno == EEXIST) {
        std::error_code error;
        if (std::filesystem::is_directory(folder, error)) {
            return std::nullopt;
        }
    }
    return DescribeFileError("create the folder", folder, LastSystemError());
}

bool ReadableByOthers(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IRGRP | S_IROTH)) != 0;
}
