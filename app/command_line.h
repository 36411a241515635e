#pragma once

#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>

// The program's start-up switches.
struct CommandLine {
    std::optional<std::filesystem::path> IniFile; // --ini FILE
    bool NoSplash = false;                        // --no-splash
    std::string Error;                            // empty when the line was understood
};

CommandLine ParseCommandLine(const QStringList& arguments);
