#pragma once

#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>

// The program's start-up switches.
struct CommandLine {
    std::optional<std::filesystem::path> IniFile; // --ini FILE
    bool NoSplash = false;                        // --no-splash
    bool Diagnose = false;                        // --diagnose
    std::string Error;                            // empty when the line was understood
};

CommandLine ParseCommandLine(const QStringList& arguments);

// Whether the raw arguments ask for `--diagnose`, which runs without a
// window system, before any Qt application object is made.
bool AsksForDiagnosis(int argc, char* argv[]);
