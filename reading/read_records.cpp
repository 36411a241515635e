#include "reading/read_records.h"

#include "output/log_file.h"
#include "output/log_paths.h"
#include "settings/whole_file.h"

FileOutcome AppendLogRecord(std::string_view dataFolder, const CardRead& read, int logStyle) {
    return writeLogFile(LogFolderFor(dataFolder), read.LogLine, logStyle);
}

FileOutcome SavePhotoCopy(std::string_view dataFolder, const CardRead& read) {
    const std::optional<std::filesystem::path> target = PhotoFileFor(dataFolder, read.Record.CID);
    if (!target) {
        return FileError{"Picture not saved: the card's identification number is not 13 digits."};
    }
    CreatePrivateFolder(target->parent_path()); // failing, the write below fails
    if (const FileOutcome failed = WriteWholeFile(*target, read.Photo)) {
        return FileError{"Picture not saved: " + failed->Message, failed->Reason};
    }
    return std::nullopt;
}
