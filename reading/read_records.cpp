#include "reading/read_records.h"

#include "card/citizen_number.h"
#include "output/log_file.h"
#include "output/log_paths.h"
#include "platform/replace_file.h"
#include "platform/utf8_path.h"
#include "reading/runtime_folder.h"
#include "reading/temporary_photo.h"
#include "settings/whole_file.h"

FileOutcome AppendLogRecord(std::string_view dataFolder, const CardRead& read, int logStyle) {
    // The line was built when the data stage completed, so its time stamps are that moment's, not
    // the write's.
    return writeLogFile(LogFolderFor(dataFolder), read.LogLine, logStyle);
}

FileOutcome SavePhotoCopy(std::string_view dataFolder, const CardRead& read) {
    const std::optional<std::filesystem::path> target = PhotoFileFor(dataFolder, read.Record.CID);
    // Checked before the folder is made, so a refused number leaves nothing on disk.
    if (!target) {
        return FileError{"Picture not saved: the card's identification number is not 13 digits."};
    }
    CreatePrivateFolder(target->parent_path()); // failing, the write below fails
    // A FileOutcome with a value means failure; an empty one is success.
    if (const FileOutcome failed = WriteWholeFile(*target, read.Photo)) {
        return FileError{"Picture not saved: " + failed->Message, failed->Reason};
    }
    return std::nullopt;
}

void RemoveLeftoversOfStoppedWrites(const std::filesystem::path& settingsFile,
                                    std::string_view dataFolder) {
    const std::string settingsName = platform::Utf8Path(settingsFile.filename());
    platform::RemoveLeftoverTemporaries(
        platform::Utf8Path(settingsFile.parent_path()),
        [&](std::string_view file) { return file == settingsName; });
    platform::RemoveLeftoverTemporaries(
        platform::Utf8Path(LogFolderFor(dataFolder)), [](std::string_view file) {
            return file.ends_with(".jpg") && IsSafeCitizenNumber(file.substr(0, file.size() - 4));
        });
    const std::string photoName = TemporaryPhotoFile().filename().string();
    platform::RemoveLeftoverTemporaries(platform::Utf8Path(ProgramRuntimeFolder()),
                                        [&](std::string_view file) { return file == photoName; });
}
