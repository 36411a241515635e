#include "output/waiting_records.h"

#include "output/log_file.h"
#include "output/log_paths.h"
#include "platform/files.h"
#include "platform/system_error.h"
#include "platform/utf8_path.h"
#include "settings/whole_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::filesystem::path PrimaryFile(const std::filesystem::path& logFolder) {
    std::filesystem::path file = LogFileIn(logFolder);
    file += ".waiting";
    return file;
}

// The records as one text for the log file, which ends it with the last line
// end: the same bytes as the records written one after the other.
std::string Joined(const std::vector<WaitingRecord>& records) {
    std::string text;
    for (std::size_t index = 0; index < records.size(); ++index) {
        if (index > 0) {
            text += kLineEnd;
        }
        text += records[index].Line;
    }
    return text;
}

// The log file's size, or nothing when there is no such file.
std::optional<std::uint64_t> LogSize(const std::filesystem::path& logFile) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(logFile, error)) {
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(logFile, error);
    return error ? std::nullopt : std::optional<std::uint64_t>(size);
}

// Whether the records of the unfinished write stand in the log file where
// that write put them: at the size it names, or after the line end the log
// adds to a last line without one; in a new file, or one left with a part of
// its header, after the header. Nothing when the log file cannot be read.
std::optional<bool> ReachedTheLog(const std::filesystem::path& logFile,
                                  const WaitingContent& content) {
    const WaitingContent::Write& write = *content.Unfinished;
    const std::vector<WaitingRecord> records(content.Records.begin(),
                                             content.Records.begin() +
                                                 static_cast<std::ptrdiff_t>(write.Records));
    if (records.empty()) {
        return true;
    }
    const std::string joined = Joined(records);
    const std::string lines = joined + std::string(kLineEnd);
    const std::string newFile = FirstLines(joined, records.front().LogStyle);
    std::vector<std::pair<std::uint64_t, std::string>> places;
    if (write.LogSize) {
        places.emplace_back(*write.LogSize, lines);
        places.emplace_back(*write.LogSize, std::string(kLineEnd) + lines);
    }
    if (!write.LogSize || *write.LogSize < newFile.size() - lines.size()) {
        places.emplace_back(0, newFile);
    }
    std::error_code error;
    const platform::File log = platform::File::OpenForReading(platform::Utf8Path(logFile), error);
    if (error) {
        const bool exists = std::filesystem::exists(logFile, error);
        return exists || error ? std::nullopt : std::optional<bool>(false);
    }
    for (const auto& [offset, bytes] : places) {
        std::string found;
        if (log.ReadAt(offset, bytes.size(), found)) {
            return std::nullopt;
        }
        if (found == bytes) {
            return true;
        }
    }
    return false;
}

struct Drained {
    std::size_t Written = 0;
    std::size_t Left = 0;
    FileOutcome Reason;
};

// Settles an unfinished write of the file, if any: "written" when its
// records reached the log file, else "not written".
Drained Settle(WaitingFile& file, const std::filesystem::path& logFile) {
    Drained drained;
    if (!file.Content().Unfinished) {
        return drained;
    }
    const std::size_t records = file.Content().Unfinished->Records;
    const std::optional<bool> reached = ReachedTheLog(logFile, file.Content());
    if (!reached) {
        drained.Reason = FileError("Cannot read the log file " + platform::Utf8Path(logFile) +
                                   " to see whether the records that wait are in it");
    } else {
        drained.Reason = file.Append(*reached ? kWrittenBlock : kNotWrittenBlock);
    }
    if (drained.Reason) {
        drained.Left = file.Content().Records.size();
    } else if (*reached) {
        drained.Written = records;
    }
    return drained;
}

// Writes the records of one waiting file to its log file, as the class's
// comment tells.
Drained DrainFile(WaitingFile& file, const std::filesystem::path& logFolder) {
    const std::filesystem::path logFile = LogFileIn(logFolder);
    Drained drained = Settle(file, logFile);
    if (drained.Reason) {
        return drained;
    }
    const std::vector<WaitingRecord> records = file.Content().Records;
    if (records.empty()) {
        file.Remove(); // failing, the file holds no record that waits
        return drained;
    }
    drained.Left = records.size();
    const std::uint64_t before = file.Content().WholeSize;
    if ((drained.Reason = file.Append(WritingBlock(LogSize(logFile))))) {
        return drained;
    }
    if ((drained.Reason = writeLogFile(logFolder, Joined(records), records.front().LogStyle))) {
        file.CutBack(before); // failing, the next look finds them not written
        return drained;
    }
    drained.Written += records.size();
    drained.Left = 0;
    if (file.Remove()) {
        file.Append(kWrittenBlock); // failing, the next look finds them written
    }
    return drained;
}

std::string RecordCount(std::size_t records) {
    return records == 1 ? std::string("1 record waits") : std::to_string(records) + " records wait";
}

} // namespace

std::string WaitingReason(const WaitingState& state) {
    if (state.Held) {
        return "Data.txt is open in another program";
    }
    return "Data.txt cannot be written now (" + (state.Reason ? state.Reason->Message : "") + ")";
}

std::string WaitingText(const WaitingState& state) {
    std::string text = WaitingReason(state) + ": " + RecordCount(state.Waiting) + " to be written.";
    if (state.InMemoryOnly > 0) {
        text += " " +
                (state.InMemoryOnly == 1 ? std::string("1 of them is")
                                         : std::to_string(state.InMemoryOnly) + " of them are") +
                " kept in memory only, as no file could take it: closing the program before "
                "then loses it.";
    }
    return text;
}

std::string WrittenText(std::size_t records) {
    return records == 1
               ? std::string("The record that waited is written to Data.txt.")
               : "The " + std::to_string(records) + " records that waited are written to Data.txt.";
}

WaitingRecords::WaitingRecords(std::filesystem::path spareFiles) : Spare(std::move(spareFiles)) {}

std::filesystem::path WaitingRecords::SpareFile(const std::filesystem::path& logFolder) const {
    // FNV-1a: a name of the log file's path that fits any file system.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char byte : platform::Utf8Path(LogFileIn(logFolder))) {
        hash = (hash ^ byte) * 1099511628211ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    std::filesystem::path file = Spare;
    file += ".";
    file += hex;
    return file;
}

WaitingRecords::Target& WaitingRecords::TargetFor(const std::filesystem::path& logFolder) {
    const auto found = std::find_if(Targets.begin(), Targets.end(), [&](const Target& target) {
        return target.LogFolder == logFolder;
    });
    if (found != Targets.end()) {
        return *found;
    }
    Targets.push_back(Target{logFolder, {}, 0, std::nullopt});
    return Targets.back();
}

bool WaitingRecords::AnyWaitFor(const std::filesystem::path& logFolder) {
    std::error_code error;
    return std::any_of(Targets.begin(), Targets.end(),
                       [&](const Target& target) { return target.LogFolder == logFolder; }) ||
           std::filesystem::exists(PrimaryFile(logFolder), error) ||
           std::filesystem::exists(SpareFile(logFolder), error);
}

void WaitingRecords::Drain(Target& target, std::size_t& written) {
    target.Waiting = 0;
    target.Reason.reset();
    bool blocked = false;
    for (const std::filesystem::path& file :
         {PrimaryFile(target.LogFolder), SpareFile(target.LogFolder)}) {
        WaitingFile waiting(file, LogFileIn(target.LogFolder));
        if (const FileOutcome failed = waiting.Open(false)) {
            // What waits there cannot be counted, nor be passed.
            blocked = true;
            target.Reason = failed;
            continue;
        }
        if (!waiting.IsOpen()) {
            continue;
        }
        if (blocked) {
            target.Waiting += waiting.Content().Records.size();
            continue;
        }
        const Drained drained = DrainFile(waiting, target.LogFolder);
        written += drained.Written;
        target.Waiting += drained.Left;
        if (drained.Left > 0) {
            blocked = true;
            target.Reason = drained.Reason;
        }
    }
    DrainMemory(target, blocked, written);
}

// The records kept in memory go to the log file after all the others, or
// into a file that can take them now.
void WaitingRecords::DrainMemory(Target& target, bool blocked, std::size_t& written) {
    std::vector<WaitingRecord> records = std::move(target.InMemory);
    target.InMemory.clear();
    if (records.empty()) {
        return;
    }
    if (!blocked) {
        target.Reason = writeLogFile(target.LogFolder, Joined(records), records.front().LogStyle);
        if (!target.Reason) {
            written += records.size();
            return;
        }
    }
    for (const WaitingRecord& record : records) {
        Keep(target, record);
    }
}

void WaitingRecords::Keep(Target& target, const WaitingRecord& record) {
    ++target.Waiting;
    if (target.InMemory.empty() && KeepInFile(target, record)) {
        return;
    }
    target.InMemory.push_back(record);
}

// Into the last place that holds records of the target, or a later one: the
// file beside the log, else the spare file.
bool WaitingRecords::KeepInFile(const Target& target, const WaitingRecord& record) {
    const std::filesystem::path spare = SpareFile(target.LogFolder);
    std::error_code error;
    std::vector<std::filesystem::path> places;
    if (!std::filesystem::exists(spare, error)) {
        places.push_back(PrimaryFile(target.LogFolder));
    }
    places.push_back(spare);
    for (const std::filesystem::path& file : places) {
        if (file == spare) {
            CreatePrivateFolder(spare.parent_path()); // failing, the open below fails
        }
        WaitingFile waiting(file, LogFileIn(target.LogFolder));
        if (!waiting.Open(true) && waiting.IsOpen() && !waiting.Append(RecordBlock(record))) {
            return true;
        }
    }
    return false;
}

void WaitingRecords::FindSpareFiles() {
    const std::string prefix = platform::Utf8Path(Spare.filename()) + ".";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Spare.parent_path(), error)) {
        if (!platform::Utf8Path(entry.path().filename()).starts_with(prefix)) {
            continue;
        }
        if (const std::optional<std::filesystem::path> logFile = WaitingFileTarget(entry.path())) {
            TargetFor(logFile->parent_path());
        }
    }
}

WaitingState WaitingRecords::Add(const std::filesystem::path& logFolder,
                                 const WaitingRecord& record) {
    std::size_t written = 0;
    if (logFolder.parent_path().empty()) {
        WaitingState state = State(written);
        state.Unkept = writeLogFile(logFolder, record.Line, record.LogStyle);
        return state;
    }
    if (AnyWaitFor(logFolder)) {
        Target& target = TargetFor(logFolder);
        Drain(target, written);
        if (target.Waiting > 0) {
            Keep(target, record);
            return State(written);
        }
    }
    if (FileOutcome failed = writeLogFile(logFolder, record.Line, record.LogStyle)) {
        Target& target = TargetFor(logFolder);
        target.Reason = std::move(failed);
        Keep(target, record);
    }
    return State(written);
}

WaitingState WaitingRecords::Retry(const std::filesystem::path& logFolder) {
    if (!logFolder.parent_path().empty()) {
        TargetFor(logFolder);
    }
    FindSpareFiles();
    std::size_t written = 0;
    for (Target& target : Targets) {
        Drain(target, written);
    }
    return State(written);
}

WaitingState WaitingRecords::State(std::size_t written) {
    std::erase_if(Targets, [](const Target& target) { return target.Waiting == 0; });
    WaitingState state;
    state.Written = written;
    for (const Target& target : Targets) {
        state.Waiting += target.Waiting;
        state.InMemoryOnly += target.InMemory.size();
        if (!state.Reason) {
            state.Reason = target.Reason;
            state.Held = target.Reason && platform::IsHeldElsewhere(target.Reason->Reason);
        }
    }
    return state;
}
