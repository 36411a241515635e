#pragma once

#include "settings/settings_file_error.h"

#include <filesystem>
#include <string>

// The photo of the last read, "KORAVEN_tmp.jpg" in a private folder of the
// user: the photo is personal data, and a fixed name in a shared folder could
// be placed there beforehand as a link by someone else.
std::filesystem::path TemporaryPhotoFile();

// Writes the photo whole, or leaves no cut file under its name.
FileOutcome WriteTemporaryPhoto(const std::string& jpeg);
