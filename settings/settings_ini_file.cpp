#include "settings/settings_ini_file.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/settings_file_descriptor.h"

namespace {

constexpr std::string_view kReadAction = "read the settings file";
constexpr std::string_view kWriteAction = "write the settings file";

// The file's bytes; a missing file has none. On failure, the system's reason.
struct FileText {
    std::string Bytes;
    std::error_code Error;
};

std::error_code LastError() {
    return std::error_code(errno, std::generic_category());
}

FileText ReadWholeFile(const std::filesystem::path& file) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        return FileText{{}, errno == ENOENT ? std::error_code() : LastError()};
    }
    FileText text;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd.Get(), buffer, sizeof buffer);
        if (count == 0) {
            return text;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return FileText{{}, LastError()};
        }
        text.Bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

// A name beside the file that no other writer uses at the same time.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& file) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path name = file;
    name += "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    return name;
}

// A link is followed, so that the file it names is the one replaced.
std::filesystem::path FileBehindLinks(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_symlink(file, error)) {
        return file;
    }
    const auto target = std::filesystem::weakly_canonical(file, error);
    return error ? file : target;
}

FileOutcome WriteTemporaryFile(const std::filesystem::path& temporary, std::string_view bytes,
                               std::optional<mode_t> mode, const std::filesystem::path& file) {
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                             S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH));
    if (!fd.Valid()) {
        return DescribeFileErrno(kWriteAction, file);
    }
    const bool written = WriteAll(fd.Get(), bytes) && (!mode || ::fchmod(fd.Get(), *mode) == 0) &&
                         ::fsync(fd.Get()) == 0;
    if (!written || !fd.Close()) {
        return DescribeFileErrno(kWriteAction, file);
    }
    return std::nullopt;
}

FileOutcome ReplaceFile(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code error;
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            return DescribeFileError(kWriteAction, file, error);
        }
    }
    std::optional<mode_t> mode;
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0) {
        mode = status.st_mode & 07777;
    }
    const std::filesystem::path temporary = TemporaryNameFor(file);
    if (auto failure = WriteTemporaryFile(temporary, bytes, mode, file)) {
        std::filesystem::remove(temporary, error);
        return failure;
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return DescribeFileError(kWriteAction, file, error);
    }
    return std::nullopt;
}

} // namespace

Loaded<IniValues> ReadIniFile(const std::filesystem::path& file) {
    const FileText text = ReadWholeFile(file);
    if (text.Error) {
        return {IniValues(), DescribeFileError(kReadAction, file, text.Error)};
    }
    return {IniValues::Parse(text.Bytes), std::nullopt};
}

FileOutcome WriteIniFile(const std::filesystem::path& file, const std::vector<IniEntry>& entries) {
    const std::filesystem::path target = FileBehindLinks(file);
    const FileText current = ReadWholeFile(target);
    if (current.Error) {
        // Writing without the current keys would lose them.
        return DescribeFileError(kWriteAction, file, current.Error);
    }
    return ReplaceFile(target, StoreIniEntries(current.Bytes, entries));
}
