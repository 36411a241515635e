/*
 * Picks one path for the settings from the program path, an override and the environment, where
 * the first candidate that applies wins. The environment comes in as a value with its own folder
 * check, so a caller can supply any surroundings; FromProcess fills it from the running process.
 * No file or folder is created here.
 */
#include "settings/settings_path.h"

#include <cstdlib>
#include <unistd.h>

namespace {

std::optional<std::filesystem::path> EnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset. Otherwise an empty HOME would lead to the relative path
    // ".config/koraven/koraven.INI", which depends on the current folder.
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

bool IsWritableFolder(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK) == 0;
}

std::filesystem::path FileBesideProgram(const std::filesystem::path& programPath) {
    std::filesystem::path file = programPath;
    file.replace_extension(".INI");
    return file;
}

std::optional<std::filesystem::path> PerUserFolder(const SettingsEnvironment& environment) {
    if (environment.XdgConfigHome && environment.XdgConfigHome->is_absolute()) {
        return *environment.XdgConfigHome;
    }
    if (environment.Home) {
        return *environment.Home / ".config";
    }
    return std::nullopt;
}

} // namespace

SettingsEnvironment SettingsEnvironment::FromProcess() {
    return SettingsEnvironment{EnvironmentPath("XDG_CONFIG_HOME"), EnvironmentPath("HOME"),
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
    // A bare program name such as "koraven" has no parent path, and an empty path would fail the
    // folder check though the current folder is meant.
    if (programFolder.empty()) {
        programFolder = ".";
    }
    const auto isWritable =
        environment.FolderIsWritable ? environment.FolderIsWritable : IsWritableFolder;
    if (isWritable(programFolder)) {
        return besideProgram;
    }
    const auto perUser = PerUserFolder(environment);
    return perUser ? *perUser / "koraven" / "koraven.INI" : besideProgram;
}
