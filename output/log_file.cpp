#include "output/log_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "output/log_line.h"
#include "output/log_paths.h"
#include "settings/settings_file_descriptor.h"
#include "settings/whole_file.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Log type 1 follows the Fill Form template; every other value writes the
// default layout, whose header then belongs at the top of a new file.
constexpr int kTemplateLogStyle = 1;
constexpr std::string_view kWriteAction = "write the log file";

// Whether the last byte of the open file is a line end; true for an empty
// file, which has no unfinished line.
bool EndsWithLineEnd(int fd, off_t size) {
    if (size == 0) {
        return true;
    }
    char last = 0;
    return ::pread(fd, &last, 1, size - 1) == 1 && (last == '\n' || last == '\r');
}

FileOutcome CreateLogFolder(const std::filesystem::path& logFolder,
                            const std::filesystem::path& logFile) {
    std::error_code error;
    if (std::filesystem::is_directory(logFolder, error)) {
        return std::nullopt;
    }
    if (const FileOutcome failed = CreatePrivateFolder(logFolder)) {
        return DescribeFileError(kWriteAction, logFile, failed->Reason);
    }
    return std::nullopt;
}

// Whether the file is what a program stopped right after creating it left:
// nothing, or a part of the header with no line end.
bool HoldsOnlyAPartOfTheHeader(int fd, off_t size) {
    if (size == 0) {
        return true;
    }
    if (size >= static_cast<off_t>(kLogHeader.size())) {
        return false;
    }
    std::string start(static_cast<std::size_t>(size), '\0');
    return ::pread(fd, start.data(), start.size(), 0) == size && kLogHeader.starts_with(start);
}

// The bytes that begin a new file: the header of the default layout, then the
// record.
std::string FirstLines(std::string_view logLine, int logStyle) {
    std::string bytes;
    if (logStyle != kTemplateLogStyle) {
        bytes += kLogHeader;
        bytes += kLineEnd;
    }
    bytes += logLine;
    bytes += kLineEnd;
    return bytes;
}

FileOutcome AppendToExistingFile(int fd, const std::filesystem::path& logFile,
                                 std::string_view logLine, int logStyle) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return DescribeFileErrno(kWriteAction, logFile);
    }
    std::string bytes;
    if (logStyle != kTemplateLogStyle && HoldsOnlyAPartOfTheHeader(fd, status.st_size)) {
        // The file was left before its header was whole: it starts again.
        if (status.st_size > 0 && ::ftruncate(fd, 0) != 0) {
            return DescribeFileErrno(kWriteAction, logFile);
        }
        status.st_size = 0;
        bytes = FirstLines(logLine, logStyle);
    } else {
        if (!EndsWithLineEnd(fd, status.st_size)) {
            bytes += kLineEnd;
        }
        bytes += logLine;
        bytes += kLineEnd;
    }
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        const FileError failure = DescribeFileErrno(kWriteAction, logFile);
        // A part of the record must not stay behind as a broken last line;
        // if even that fails, the next record starts on a line of its own.
        [[maybe_unused]] const bool cutBack = ::ftruncate(fd, status.st_size) == 0;
        return failure;
    }
    return std::nullopt;
}

FileOutcome WriteNewFile(int fd, const std::filesystem::path& logFile, std::string_view logLine,
                         int logStyle) {
    if (!WriteAll(fd, FirstLines(logLine, logStyle)) || ::fsync(fd) != 0) {
        const FileError failure = DescribeFileErrno(kWriteAction, logFile);
        std::error_code ignored;
        std::filesystem::remove(logFile, ignored);
        return failure;
    }
    return std::nullopt;
}

// The records are the card holders' data: the user's alone, whatever the umask.
constexpr mode_t kNewFileMode = S_IRUSR | S_IWUSR;

} // namespace

FileOutcome writeLogFile(const std::filesystem::path& logFolder, std::string_view logLine,
                         int logStyle) {
    const std::filesystem::path logFile = LogFileIn(logFolder);
    if (logFolder.parent_path().empty()) {
        return FileError{"Cannot write the log file " + logFile.string() +
                         ": no data folder is set"};
    }
    if (auto failure = CreateLogFolder(logFolder, logFile)) {
        return failure;
    }
    FileDescriptor created(
        ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode));
    FileOutcome outcome;
    if (created.Valid()) {
        outcome = WriteNewFile(created.Get(), logFile, logLine, logStyle);
        if (!created.Close() && !outcome) {
            outcome = DescribeFileErrno(kWriteAction, logFile);
        }
        return outcome;
    }
    if (errno != EEXIST) {
        return DescribeFileErrno(kWriteAction, logFile);
    }
    FileDescriptor existing(::open(logFile.c_str(), O_RDWR | O_APPEND | O_CLOEXEC));
    if (!existing.Valid()) {
        return DescribeFileErrno(kWriteAction, logFile);
    }
    outcome = AppendToExistingFile(existing.Get(), logFile, logLine, logStyle);
    if (!existing.Close() && !outcome) {
        outcome = DescribeFileErrno(kWriteAction, logFile);
    }
    return outcome;
}
