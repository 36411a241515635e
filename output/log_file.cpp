#include "output/log_file.h"

#include "output/log_line.h"
#include "output/log_paths.h"
#include "platform/files.h"
#include "platform/system_error.h"
#include "platform/utf8_path.h"
#include "settings/whole_file.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Log type 1 follows the Fill Form template; every other value writes the
// default layout, whose header then belongs at the top of a new file.
constexpr int kTemplateLogStyle = 1;
constexpr std::string_view kWriteAction = "write the log file";

// Whether the last byte of the open file is a line end; true for an empty
// file, which has no unfinished line.
bool EndsWithLineEnd(const platform::File& file, std::uint64_t size) {
    if (size == 0) {
        return true;
    }
    std::string last;
    return !file.ReadAt(size - 1, 1, last) && last.size() == 1 &&
           (last[0] == '\n' || last[0] == '\r');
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
bool HoldsOnlyAPartOfTheHeader(const platform::File& file, std::uint64_t size) {
    if (size == 0) {
        return true;
    }
    if (size >= kLogHeader.size()) {
        return false;
    }
    std::string start;
    return !file.ReadAt(0, static_cast<std::size_t>(size), start) && start.size() == size &&
           kLogHeader.starts_with(start);
}

} // namespace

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

namespace {

// Writes every byte and brings them to the disk.
std::error_code WriteAndSync(platform::File& file, std::string_view bytes) {
    std::error_code error = file.Write(bytes);
    return error ? error : file.Sync();
}

FileOutcome AppendToExistingFile(platform::File& file, const std::filesystem::path& logFile,
                                 std::string_view logLine, int logStyle) {
    std::uint64_t size = 0;
    if (const std::error_code error = file.Size(size)) {
        return DescribeFileError(kWriteAction, logFile, error);
    }
    std::string bytes;
    if (logStyle != kTemplateLogStyle && HoldsOnlyAPartOfTheHeader(file, size)) {
        // The file was left before its header was whole: it starts again.
        if (const std::error_code error = size > 0 ? file.Truncate(0) : std::error_code()) {
            return DescribeFileError(kWriteAction, logFile, error);
        }
        size = 0;
        bytes = FirstLines(logLine, logStyle);
    } else {
        if (!EndsWithLineEnd(file, size)) {
            bytes += kLineEnd;
        }
        bytes += logLine;
        bytes += kLineEnd;
    }
    if (const std::error_code error = WriteAndSync(file, bytes)) {
        // A part of the record must not stay behind as a broken last line;
        // if even that fails, the next record starts on a line of its own.
        file.Truncate(size);
        return DescribeFileError(kWriteAction, logFile, error);
    }
    return std::nullopt;
}

FileOutcome WriteNewFile(platform::File& file, const std::filesystem::path& logFile,
                         std::string_view logLine, int logStyle) {
    if (const std::error_code error = WriteAndSync(file, FirstLines(logLine, logStyle))) {
        std::error_code ignored;
        std::filesystem::remove(logFile, ignored);
        return DescribeFileError(kWriteAction, logFile, error);
    }
    return std::nullopt;
}

} // namespace

FileOutcome writeLogFile(const std::filesystem::path& logFolder, std::string_view logLine,
                         int logStyle) {
    const std::filesystem::path logFile = LogFileIn(logFolder);
    if (logFolder.parent_path().empty()) {
        return FileError{"Cannot write the log file " + platform::Utf8Path(logFile) +
                         ": no data folder is set"};
    }
    if (auto failure = CreateLogFolder(logFolder, logFile)) {
        return failure;
    }
    const std::string logPath = platform::Utf8Path(logFile);
    std::error_code error;
    platform::File created = platform::File::CreateNew(logPath, error);
    FileOutcome outcome;
    if (created.IsOpen()) {
        outcome = WriteNewFile(created, logFile, logLine, logStyle);
        if (const std::error_code closed = created.Close(); closed && !outcome) {
            outcome = DescribeFileError(kWriteAction, logFile, closed);
        }
        return outcome;
    }
    if (!platform::IsAlreadyExists(error)) {
        return DescribeFileError(kWriteAction, logFile, error);
    }
    platform::File existing = platform::File::OpenForAppending(logPath, error);
    if (!existing.IsOpen()) {
        return DescribeFileError(kWriteAction, logFile, error);
    }
    outcome = AppendToExistingFile(existing, logFile, logLine, logStyle);
    if (const std::error_code closed = existing.Close(); closed && !outcome) {
        outcome = DescribeFileError(kWriteAction, logFile, closed);
    }
    return outcome;
}
