#pragma once

#include "settings/settings_file_error.h"

#include <filesystem>
#include <string>

// The local service's port unless the settings name another.
inline constexpr int kDefaultServicePort = 47811;

// The keys of section SERVICE: the local WebSocket service for web pages.
struct ServiceSettings {
    bool ENABLED = false;
    int PORT = kDefaultServicePort; // 1025 to 65535; any other value gives the default
    std::string ORIGINS;            // allowed web origins, separated by blanks
    std::string TOKEN;              // empty: no token asked of web pages
    // Asked of a client without an Origin (a program) while TOKEN is empty;
    // the program makes it when it turns the service on.
    std::string PROGRAMTOKEN;
    bool PHOTO = true; // send the photo with a completed read

    bool HoldsAToken() const { return !TOKEN.empty() || !PROGRAMTOKEN.empty(); }
};

// A token shorter than this protects nothing and turns the service off.
inline constexpr std::size_t kShortestToken = 16;

// The defaults for a missing file, section or key, with the reason when the
// file cannot be read.
Loaded<ServiceSettings> ReadServiceSettings(const std::filesystem::path& file);

// Saves the program's token; the settings file, which then holds a secret,
// becomes the user's alone (0600).
FileOutcome WriteProgramToken(const std::filesystem::path& file, const std::string& token);
