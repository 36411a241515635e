#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Warnings, one line each, for the places that show card holders' data to
// other users of this computer: the log folder and its "Data.txt", and a
// settings file that holds the service's token. None when all are private.
std::vector<std::string> PrivacyWarnings(std::string_view dataFolder,
                                         const std::filesystem::path& settingsFile,
                                         bool settingsHoldAToken);
