#pragma once

#include "card/card_dates.h"
#include "settings/settings.h"

#include <array>
#include <filesystem>
#include <string>

// What the user chose for a read, taken once as it starts: an option changed
// while a read runs applies to the next read.
struct ReadChoices {
    bool AutoSave = false; // the record goes to the log file, the photo beside it
    bool Photo = false;    // the photo is read after the data
    AgeMode Ages = AgeMode::YearsAndMonths;
    std::array<std::string, 4> Custom; // the custom texts, ticked or not
    std::string DataFolder;            // as the user typed it
    OptionsSettings Options;           // output styles, log type, separator
    int TemplateNumber = 0;            // the Fill Form template the read carries
    // The photo is also kept as the temporary file that the window shows and
    // prints.
    bool TemporaryPhoto = true;
    // No waits before the data and the photo; a card not yet ready gets the
    // usual wait once.
    bool Quick = false;
};

// The choices of a read from the settings: the toggles, age form, custom
// texts and quick read of section MAIN, the options of section CONFIG, and
// the data folder as already resolved. The window passes the settings its
// widgets keep up to date, a program without a window those of the file.
ReadChoices ChoicesFrom(const MainSettings& main, const OptionsSettings& options,
                        std::string dataFolder);

// The choices that the settings file keeps, for a read without a window, the
// data folder with the Documents folder as default.
ReadChoices ChoicesFromSettings(const std::filesystem::path& settingsFile,
                                const std::string& documentsFolder);
