#pragma once

#include "card/card_read.h"
#include "settings/settings_file_error.h"

#include <filesystem>
#include <string_view>

// What a read leaves in the data folder besides its record in the log file
// (reading/waiting_log.h): the copy of its photo beside the log, said how it
// failed in the same words the user is shown.

// Saves the read's photo under the holder's number. A number that is not 13
// digits saves nothing, and says so.
FileOutcome SavePhotoCopy(std::string_view dataFolder, const CardRead& read);

// Removes what writes stopped mid-way (a program killed, the power gone)
// left behind: the temporary files of the settings file, of the photo
// copies in the data folder and of the temporary photo. A half-written photo
// copy is never kept.
void RemoveLeftoversOfStoppedWrites(const std::filesystem::path& settingsFile,
                                    std::string_view dataFolder);
