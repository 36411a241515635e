#pragma once

#include <filesystem>
#include <functional>
#include <optional>

// What the settings file's place depends on besides the program path.
struct SettingsEnvironment {
    // The user's folder of program settings (platform::UserSettingsFolder).
    std::optional<std::filesystem::path> UserSettingsFolder;
    // Whether new files can be made in a folder.
    std::function<bool(const std::filesystem::path&)> FolderIsWritable;

    // The running process's environment and the file system's own answer.
    static SettingsEnvironment FromProcess();
};

// The settings file: the `--ini` file when one is named; else the program path
// with its extension replaced by ".INI" when new files can be made in the
// program's folder (on Windows tried by making one); else the program's folder
// of the user's settings folder with "koraven.INI" in it: $XDG_CONFIG_HOME
// (when an absolute path, or ~/.config) /koraven on Linux,
// %APPDATA%\KORAVEN on Windows. Without any of these the file beside the
// program is used, and writing it reports why it failed.
std::filesystem::path SettingsFilePath(const std::filesystem::path& programPath,
                                       const std::optional<std::filesystem::path>& iniOverride,
                                       const SettingsEnvironment& environment);
