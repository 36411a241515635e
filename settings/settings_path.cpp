/*
 * Decides where the settings file lives and gives its path, whether or not the file exists yet.
 * The machine's part of the decision comes in through SettingsEnvironment, so a caller can pass
 * its own answers instead of those of FromProcess. The places are tried in a fixed order and the
 * first that fits wins.
 */
#include "settings/settings_path.h"

#include "platform/files.h"
#include "platform/user_folders.h"
#include "platform/utf8_path.h"

namespace {

bool IsWritableFolder(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder, error) &&
           platform::CanWrite(platform::Utf8Path(folder));
}

std::filesystem::path FileBesideProgram(const std::filesystem::path& programPath) {
    std::filesystem::path file = programPath;
    // "/opt/koraven" gives "/opt/koraven.INI", and "koraven.exe" gives "koraven.INI".
    file.replace_extension(".INI");
    return file;
}

} // namespace

SettingsEnvironment SettingsEnvironment::FromProcess() {
    const std::optional<std::string> folder = platform::UserSettingsFolder();
    return SettingsEnvironment{folder ? std::optional(platform::PathOfUtf8(*folder)) : std::nullopt,
                               IsWritableFolder};
}

std::filesystem::path SettingsFilePath(const std::filesystem::path& programPath,
                                       const std::optional<std::filesystem::path>& iniOverride,
                                       const SettingsEnvironment& environment) {
    if (iniOverride && !iniOverride->empty()) {
        return *iniOverride;
    }
    const std::filesystem::path besideProgram = FileBesideProgram(programPath);
    std::filesystem::path programFolder = besideProgram.parent_path();
    // A program path without a folder has an empty parent, which is no directory; "." asks about
    // the current folder instead.
    if (programFolder.empty()) {
        programFolder = ".";
    }
    // Calling an empty std::function throws, so the file system's own check takes its place.
    const auto isWritable =
        environment.FolderIsWritable ? environment.FolderIsWritable : IsWritableFolder;
    if (isWritable(programFolder)) {
        return besideProgram;
    }
    const auto& perUser = environment.UserSettingsFolder;
    return perUser ? *perUser / platform::kProgramSettingsFolder / "koraven.INI" : besideProgram;
}
