#pragma once

#include "platform/files.h"
#include "settings/settings_file_error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A record that waits to be added to a log file that cannot be written now:
// its line as the log would have got it, and the log type it was built under,
// which decides the header of a new log file.
struct WaitingRecord {
    int LogStyle = 0;
    std::string Line;

    bool operator==(const WaitingRecord&) const = default;
};

// A file of records that wait for one log file, on the disk so that a
// program that ends (or is killed) loses none. It only ever grows at its end,
// one block at a time, each brought to the disk before the program goes on:
//
//   KORAVEN: records that wait to be added to a log file
//   for <n>              the log file's path: n bytes, then a line end
//   record <type> <n>    a record of that log type: n bytes, then a line end
//   writing <size>       the records above go to the log file, <size> bytes
//                        long before them ("writing new": it does not exist)
//   written              ... and they are in it now
//   not written          ... and they are not
//
// Byte counts keep every record whole, its own line breaks and separators
// included. A block cut short by a program that ended is no block: it is cut
// off before the next block is added.
struct WaitingContent {
    std::filesystem::path LogFile;
    // The records not known to be in the log file, oldest first.
    std::vector<WaitingRecord> Records;
    // A "writing" block with no outcome after it: its records (the first so
    // many) may or may not be in the log file.
    struct Write {
        std::size_t Records = 0;
        std::optional<std::uint64_t> LogSize;
    };
    std::optional<Write> Unfinished;
    // The bytes of the whole blocks, from the file's start.
    std::uint64_t WholeSize = 0;
    // The file begins as a waiting file does (an empty file counts).
    bool Readable = true;
};

WaitingContent ParseWaitingFile(std::string_view bytes);
std::string WaitingFileStart(const std::filesystem::path& logFile);
std::string RecordBlock(const WaitingRecord& record);
std::string WritingBlock(std::optional<std::uint64_t> logSize);
inline constexpr std::string_view kWrittenBlock = "written\n";
inline constexpr std::string_view kNotWrittenBlock = "not written\n";

// The log file a waiting file is for, read without taking the file.
std::optional<std::filesystem::path> WaitingFileTarget(const std::filesystem::path& file);

// One waiting file, held by this program alone from Open on: a lock that the
// system drops with the program, however it ends. Another program waits for
// it (a short while, as its holder only adds a block or two).
class WaitingFile {
public:
    WaitingFile(std::filesystem::path file, std::filesystem::path logFile);
    WaitingFile(const WaitingFile&) = delete;
    WaitingFile& operator=(const WaitingFile&) = delete;

    // Opens, locks and reads the file; makes it (the user's alone) when
    // `create` is true. No file and no failure when there is none to open.
    FileOutcome Open(bool create);
    bool IsOpen() const { return Opened.IsOpen(); }
    const WaitingContent& Content() const { return Content_; }
    // Adds a block, brought to the disk; a failing write is taken back.
    FileOutcome Append(std::string_view block);
    // Takes the file back to the first `size` bytes.
    FileOutcome CutBack(std::uint64_t size);
    // Removes the file: nothing waits in it any more.
    FileOutcome Remove();

private:
    FileError Failure(std::error_code reason) const;
    FileOutcome Read();
    FileOutcome OpenOnce(bool create, bool& again);

    std::filesystem::path File;
    // The file's path in the system's calls.
    std::string Path;
    std::filesystem::path LogFile;
    platform::File Opened;
    std::string Bytes;
    WaitingContent Content_;
};
