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
    bool Service = false;                         // --service: the local service for this run
    // --read: one read without a window, printed as JSON.
    bool Read = false;
    std::string Reader;                             // --reader NAME
    std::optional<std::filesystem::path> PhotoFile; // --photo FILE
    int TimeoutSeconds = 30;                        // --timeout S
    bool Log = false;  // --log: the record (and photo copy) as the settings' auto save writes it
    std::string Error; // empty when the line was understood
};

CommandLine ParseCommandLine(const QStringList& arguments);

// Whether the raw arguments hold the switch (such as "--diagnose" or "--read",
// which run without a window system), before any Qt application object is made.
bool HasSwitch(int argc, char* argv[], const char* name);
