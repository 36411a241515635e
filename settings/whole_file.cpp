#include "settings/whole_file.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/settings_file_descriptor.h"

namespace {

// A name beside the file that no other writer uses at the same time.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& file) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path name = file;
    name += "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    return name;
}

std::error_code WriteTemporaryFile(const std::filesystem::path& temporary, std::string_view bytes,
                                   std::optional<mode_t> mode) {
    FileDescriptor fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!fd.Valid()) {
        return LastSystemError();
    }
    const bool written = WriteAll(fd.Get(), bytes) && (!mode || ::fchmod(fd.Get(), *mode) == 0) &&
                         ::fsync(fd.Get()) == 0;
    if (!written || !fd.Close()) {
        return LastSystemError();
    }
    return {};
}

} // namespace

FileOutcome WriteWholeFile(const std::filesystem::path& file, std::string_view bytes,
                           std::string_view action) {
    std::optional<mode_t> mode;
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0) {
        mode = status.st_mode & 07777;
    }
    const std::filesystem::path temporary = TemporaryNameFor(file);
    std::error_code error = WriteTemporaryFile(temporary, bytes, mode);
    if (!error) {
        std::filesystem::rename(temporary, file, error);
    }
    if (!error) {
        return std::nullopt;
    }
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return DescribeFileError(action, file, error);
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
