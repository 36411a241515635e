#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "card/field_text.h"
#include "settings/settings_file_error.h"

// The keys of section MAIN and the main window's own keys of section CONFIG,
// with their defaults.
struct MainSettings {
    int AUTORUN = 0; // 0 manual, any other value automatic; written as 0 or 1
    bool AUTOSAVE = false;
    bool PICTURE = false;
    bool YEARSOLD = false;
    std::array<bool, 4> CUST{};           // CUST1 to CUST4
    std::array<std::string, 4> CUSTTXT{}; // CUST1TXT to CUST4TXT
    std::string PATH;                     // read with the Documents folder as default
    std::string REMARK;
};

// The options dialog's keys of section CONFIG as the dialog shows them.
// YEARSTYLE is an integer here whose default 1 selects the Thai calendar.
struct OptionsSettings {
    int TEMPLATE = 0;
    bool AUTOFILL = false;
    int CIDSTYLE = 0;
    int DATESTYLE = 0;
    int YEARSTYLE = 1;
    int LOGSTYLE = 0;
    int SPLITTER = 0;
    int SEXFORM = 0;
    int DATATYPE = 0;
};

// The in-memory settings that the main window keeps for the whole run.
// YEARSTYLE is a boolean here with default false: a missing key means the
// English calendar.
struct Settings {
    int CIDSTYLE = 0;
    int DATESTYLE = 0;
    bool YEARSTYLE = false; // true: Thai calendar
    int LOGSTYLE = 0;
    int SPLITTER = 0;
    int SEXFORM = 0;
    int DATATYPE = 0;
    bool AUTOFILL = false;
    std::string FieldSeparator = ",";

    // The styles as the formatters take them.
    OutputStyles outputStyles() const;
};

// What the main window loads from the options dialog's keys: the in-memory
// settings, the selected template number and whether that template has text.
struct ConfigSettings {
    Settings settings;
    int TEMPLATE = 0;
    bool templateHasText = false;
};

// The separator of SPLITTER: 0 ",", 1 ";", 2 ":", 3 the tab character.
// Any other value (the options dialog stores -1 for an empty choice, and a
// hand-edited file may hold anything) gives ",", the default separator, so
// that the log stays readable as ordinary CSV.
std::string fieldSeparatorFor(int splitter);

// Every read gives the defaults for a missing file, section or key, and the
// defaults with the reason when the file cannot be read.
Loaded<MainSettings> readMainSettings(const std::filesystem::path& file,
                                      const std::string& documentsFolder);
Loaded<OptionsSettings> readOptionsSettings(const std::filesystem::path& file);
Loaded<ConfigSettings> readConfigSettings(const std::filesystem::path& file);

// Writes the keys in the order AUTORUN (as 0 or 1), AUTOSAVE, PICTURE,
// YEARSOLD, CUST1, CUST1TXT, ... CUST4, CUST4TXT, PATH, REMARK; every other key
// of the file stays.
FileOutcome writeMainSettings(const std::filesystem::path& file, const MainSettings& settings);

// Writes TEMPLATE, AUTOFILL, CIDSTYLE, DATESTYLE, YEARSTYLE, LOGSTYLE, SPLITTER,
// SEXFORM, DATATYPE; every other key of the file stays.
FileOutcome writeOptionsSettings(const std::filesystem::path& file,
                                 const OptionsSettings& settings);
