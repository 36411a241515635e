#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "settings/settings_file_error.h"

// Fill Form templates 1 to 3 live in section TEMPLATE of the settings file,
// keys TEMPLATE1 to TEMPLATE3, in their stored form ("CID;[TAB];TNAME;").

// The stored text of template `number`, the empty text when it has none.
Loaded<std::string> LoadFillFormTemplate(const std::filesystem::path& settingsFile, int number);

// Stores the items as template `number`; an empty list stores the empty text.
FileOutcome saveTemplate(const std::filesystem::path& settingsFile, int number,
                         const std::vector<std::string>& items);

// True when template `number` has any text at all, whether or not its items
// mean anything. A file that cannot be read has no template.
bool isOKTemplate(const std::filesystem::path& settingsFile, int number);
