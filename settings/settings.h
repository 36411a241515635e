#pragma once

#include <array>
#include <filesystem>
#include <optional>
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
    // The read starts as soon as the card's type is known, and the photo
    // right after the data. Written by the options dialog alone
    // (WriteOptionsSettings), never by WriteMainSettings.
    bool QUICKREAD = false;
    // Only the reader whose name holds this text is read; empty: any reader.
    // Written by the options dialog alone (WriteOptionsSettings).
    std::string READER;
    // How Fill Form presses keys in other programs: empty or "auto" lets the
    // session decide, a sender's name forces it. Set by hand, never written.
    std::string KEYSENDER;
};

// The option keys of section CONFIG: the options dialog shows and writes
// them, the main window reads them once for its run.
struct OptionsSettings {
    int TEMPLATE = 0;
    bool AUTOFILL = false;
    int CIDSTYLE = 0;
    int DATESTYLE = 0;
    // The Thai calendar (stored 1) or the English one (stored 0). One reading
    // for the dialog and the outputs, so that the calendar the dialog shows is
    // the one the copy, the log and Fill Form use; a missing key is the Thai
    // calendar.
    bool YEARSTYLE = true;
    int LOGSTYLE = 0;
    int SPLITTER = 0;
    int SEXFORM = 0;
    int DATATYPE = 0;

    std::string FieldSeparator() const;
    // The styles as the formatters take them.
    OutputStyles Styles() const;
};

// What the main window loads: the options and whether the selected template
// has text.
struct ConfigSettings {
    OptionsSettings Options;
    bool TemplateHasText = false;
};

// The separator of SPLITTER: 0 ",", 1 ";", 2 ":", 3 the tab character.
// Any other value (the options dialog stores -1 for an empty choice, and a
// hand-edited file may hold anything) gives ",", the default separator, so
// that the log stays readable as ordinary CSV.
std::string FieldSeparatorFor(int splitter);

// Every read gives the defaults for a missing file, section or key, and the
// defaults with the reason when the file cannot be read.
Loaded<MainSettings> ReadMainSettings(const std::filesystem::path& file,
                                      const std::string& documentsFolder);
Loaded<OptionsSettings> ReadOptionsSettings(const std::filesystem::path& file);
Loaded<ConfigSettings> ReadConfigSettings(const std::filesystem::path& file);

// Writes the keys in the order AUTORUN (as 0 or 1), AUTOSAVE, PICTURE,
// YEARSOLD, CUST1, CUST1TXT, ... CUST4, CUST4TXT, PATH, REMARK; every other key
// of the file stays.
FileOutcome WriteMainSettings(const std::filesystem::path& file, const MainSettings& settings);

// The options dialog's choices of section MAIN: QUICKREAD and READER.
struct ReadOptions {
    bool QuickRead = false;
    std::string Reader;
};

// Writes TEMPLATE, AUTOFILL, CIDSTYLE, DATESTYLE, YEARSTYLE, LOGSTYLE, SPLITTER,
// SEXFORM, DATATYPE, and with read options QUICKREAD and READER of section
// MAIN, all in one save; every other key of the file stays.
FileOutcome WriteOptionsSettings(const std::filesystem::path& file, const OptionsSettings& settings,
                                 const std::optional<ReadOptions>& read = std::nullopt);
