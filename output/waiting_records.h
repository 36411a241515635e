#pragma once

#include "output/waiting_file.h"
#include "settings/settings_file_error.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// Where the records that wait for their log file stand.
struct WaitingState {
    // Records not in their log file yet.
    std::size_t Waiting = 0;
    // Of those, the ones that no file could keep: they are lost if the
    // program ends before they are written.
    std::size_t InMemoryOnly = 0;
    // Records that had waited and were written just now.
    std::size_t Written = 0;
    // Why the first log file with records waiting cannot be written.
    FileOutcome Reason;
    // That reason is another program holding the log file.
    bool Held = false;
    // A record that could not even wait: it has no log file to go to (no
    // data folder is set).
    FileOutcome Unkept;
};

// "Data.txt is open in another program" for a held log file; else "The log
// file <file> cannot be written now (<the system's reason>)".
std::string WaitingReason(const WaitingState& state);
// The reason with the count: "...: 2 records wait to be written.", and those
// kept in memory only.
std::string WaitingText(const WaitingState& state);
// "The 2 records that waited are written to Data.txt."
std::string WrittenText(std::size_t records);

// The records of the log files that could not be written when their reads
// ended. A record never goes to its log file before one that waits for the
// same file: it waits behind them, and they are all written, in order, as
// soon as the file can be written again: at the next record, at a retry, at
// the next start.
//
// A record waits on the disk, beside the log file ("Data.txt.waiting"); when
// that folder cannot take it (a full or read-only disk, a data folder that is
// gone), in a file beside the settings file ("<settings file>.waiting.<hash
// of the log file's path>"); when neither can, in memory. Those places are
// written in that order, and emptied in that order.
//
// A waiting file is emptied so that a record reaches its log file exactly
// once, whenever the program is stopped:
//   1. "writing <size>" is added to it and brought to the disk, with the log
//      file's size before the records;
//   2. the records go to the log file in one write, brought to the disk;
//   3. the waiting file is removed (or, when it cannot be, "written" added).
// A write that fails takes step 1 back. A "writing" with no outcome after it
// is settled before anything else: the records are in the log file when their
// bytes stand at the size it names (after the line end or the header the log
// adds there); then "written" is added, otherwise "not written", and they
// are written again. So a program stopped between steps 2 and 3 finds its
// records written and does not write them twice, and one stopped before step
// 2 writes them. This holds while nothing else changes the log file between
// the stop and the next start.
class WaitingRecords {
public:
    // `spareFiles`: the settings file's path with ".waiting", the start of
    // the names of the files beside it.
    explicit WaitingRecords(std::filesystem::path spareFiles);

    // Adds the record to "Data.txt" in the log folder, after the records that
    // wait for it; when the file cannot be written, the record waits too.
    WaitingState Add(const std::filesystem::path& logFolder, const WaitingRecord& record);
    // Writes what waits for this log folder, for the log files of the spare
    // files and for every log folder known to have records waiting.
    WaitingState Retry(const std::filesystem::path& logFolder);

private:
    struct Target {
        std::filesystem::path LogFolder;
        std::vector<WaitingRecord> InMemory;
        std::size_t Waiting = 0;
        FileOutcome Reason;
    };

    std::filesystem::path SpareFile(const std::filesystem::path& logFolder) const;
    Target& TargetFor(const std::filesystem::path& logFolder);
    bool AnyWaitFor(const std::filesystem::path& logFolder);
    void Drain(Target& target, std::size_t& written);
    void DrainMemory(Target& target, bool blocked, std::size_t& written);
    void Keep(Target& target, const WaitingRecord& record);
    bool KeepInFile(const Target& target, const WaitingRecord& record);
    void FindSpareFiles();
    WaitingState State(std::size_t written);

    std::filesystem::path Spare;
    std::vector<Target> Targets;
};
