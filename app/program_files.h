#pragma once

#include "app/command_line.h"

#include <filesystem>

// The exit code of a window or service started on a settings file that
// another one uses.
inline constexpr int kSettingsInUseExit = 3;

// The settings file the program uses: the `--ini` file, or the one found
// from the program's place (needs a QCoreApplication).
std::filesystem::path SettingsFileOf(const CommandLine& line);
