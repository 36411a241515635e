#pragma once

#include "settings/settings_file_error.h"

#include <filesystem>
#include <functional>
#include <string_view>

// Replaces a file at once by a complete new version: the bytes are written
// beside it under a name no other writer uses ("<file>.XXXXXX.tmp", locked
// while it is written), brought to the disk, then renamed over it, and the
// rename brought to the disk. A failing or interrupted write leaves the old file whole
// (or no file) under the name, never a cut one. An existing file keeps its
// permissions, a new one is the user's alone (0600, whatever the umask); the
// folder must exist. A failure is told as "Cannot <action> <file>: <reason>".
FileOutcome WriteWholeFile(const std::filesystem::path& file, std::string_view bytes,
                           std::string_view action = "write");

// Removes the temporary files that writers stopped mid-way left in the
// folder: "<file>.<unique part>.tmp" for the files whose names isOurs
// accepts, and only those no writer holds now.
void RemoveLeftoverTemporaries(const std::filesystem::path& folder,
                               const std::function<bool(std::string_view file)>& isOurs);

// Makes a folder that is the user's alone (0700, whatever the umask); a
// folder that exists already keeps its permissions (it may be shared on
// purpose). A failure is told as "Cannot create the folder <folder>: <reason>".
FileOutcome CreatePrivateFolder(const std::filesystem::path& folder);

// Whether users other than the owner may read the file or folder; false
// when it does not exist.
bool ReadableByOthers(const std::filesystem::path& path);
