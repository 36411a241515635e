#pragma once

#include <filesystem>
#include <vector>

#include "settings/settings_file_error.h"
#include "settings/settings_ini_edit.h"
#include "settings/settings_ini_values.h"

// Each call opens the file, does its work and closes it again: nothing keeps
// the file open between accesses.

// All values of the file. A missing file reads as a file without keys, with no
// error; a file that cannot be read gives no values and the reason.
Loaded<IniValues> ReadIniFile(const std::filesystem::path& file);

// Stores the entries in the file, keeping every other key and comment (see
// storeIniEntries), creating the file and its folder as needed. The file is
// replaced at once by a complete new version (written beside it, then renamed
// over it), so an interrupted write leaves the old file whole.
FileOutcome WriteIniFile(const std::filesystem::path& file, const std::vector<IniEntry>& entries);
