#pragma once

#include "app/command_line.h"

#include <filesystem>

// The exit code of a window or service started on a settings file that
// another one uses.
inline constexpr int kSettingsInUseExit = 3;

// The settings file the program uses: the `--ini` file, or the one found
// from the program's place (needs a QCoreApplication).
std::filesystem::path SettingsFileOf(const CommandLine& line);

// Removes what a program stopped mid-write left beside this settings file, in
// its data folder and among its runtime files. Run once the program holds the
// settings file.
void RemoveLeftoversOfStoppedRuns(const std::filesystem::path& settingsFile);
