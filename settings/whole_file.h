#pragma once

#include "settings/settings_file_error.h"

#include <filesystem>
#include <string_view>

// Replaces a file at once by a complete new version (platform::ReplaceFileWhole):
// a failing or interrupted write leaves the old file whole (or no file) under
// the name, never a cut one. An existing file keeps its permissions, a new one
// is the user's alone; the folder must exist. A failure is told as
// "Cannot <action> <file>: <reason>".
FileOutcome WriteWholeFile(const std::filesystem::path& file, std::string_view bytes,
                           std::string_view action = "write");

// Makes a folder that is the user's alone (platform::CreatePrivateFolder); a
// folder that exists already keeps its permissions (it may be shared on
// purpose). A failure is told as "Cannot create the folder <folder>: <reason>".
FileOutcome CreatePrivateFolder(const std::filesystem::path& folder);
