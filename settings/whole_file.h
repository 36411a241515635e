#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

// Replaces a file at once by a complete new version: the bytes are written
// beside it under a name no other writer uses, brought to the disk, then
// renamed over it. A failing or interrupted write leaves the old file whole
// (or no file) under the name, never a cut one. An existing file keeps its
// permissions, a new one is the user's alone (0600, whatever the umask); the
// folder must exist. The system's reason when it failed.
std::error_code WriteWholeFile(const std::filesystem::path& file, std::string_view bytes);

// Makes a folder that is the user's alone (0700, whatever the umask); a
// folder that exists already keeps its permissions (it may be shared on
// purpose). The system's reason when it could not be made.
std::error_code CreatePrivateFolder(const std::filesystem::path& folder);

// Whether users other than the owner may read the file or folder; false
// when it does not exist.
bool ReadableByOthers(const std::filesystem::path& path);
