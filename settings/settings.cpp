/*
 * Turns the values of an INI file into settings structures, and such structures back into entries
 * to save. Each read loads the file once, lets a helper pick its keys and defaults, and returns
 * the result together with the load's error. The keys are spread over a main and a config section,
 * and a key must be written to the section it is read from, or the saved value is not found again.
 * QUICKREAD and READER are read with the main settings but saved with the options.
 */
#include "settings/settings.h"

#include <vector>

#include "settings/settings_ini_file.h"
#include "settings/settings_keys.h"

namespace {

// Keys count from 1 while the arrays count from 0: index 0 gives CUST1, whose text is kept under
// CUST1TXT.
std::string CustomKey(std::size_t index) {
    return "CUST" + std::to_string(index + 1);
}

std::string BoolText(bool value) {
    return value ? "1" : "0";
}

MainSettings MainSettingsFrom(const IniValues& ini, const std::string& documentsFolder) {
    MainSettings settings;
    settings.AUTORUN = ini.ReadInt(kMainSection, "AUTORUN", 0);
    settings.AUTOSAVE = ini.ReadBool(kMainSection, "AUTOSAVE", false);
    settings.PICTURE = ini.ReadBool(kMainSection, "PICTURE", false);
    settings.YEARSOLD = ini.ReadBool(kConfigSection, "YEARSOLD", false);
    for (std::size_t i = 0; i < settings.CUST.size(); ++i) {
        settings.CUST[i] = ini.ReadBool(kConfigSection, CustomKey(i), false);
        settings.CUSTTXT[i] = ini.ReadText(kConfigSection, CustomKey(i) + "TXT");
    }
    // The caller's documents folder stands in as the default here, so this helper needs no
    // knowledge of the system's folders.
    settings.PATH = ini.ReadText(kConfigSection, "PATH", documentsFolder);
    settings.REMARK = ini.ReadText(kConfigSection, "REMARK");
    settings.QUICKREAD = ini.ReadBool(kMainSection, "QUICKREAD", false);
    settings.READER = ini.ReadText(kMainSection, "READER");
    settings.KEYSENDER = ini.ReadText(kMainSection, "KEYSENDER");
    return settings;
}

OptionsSettings OptionsSettingsFrom(const IniValues& ini) {
    OptionsSettings settings;
    settings.TEMPLATE = ini.ReadInt(kConfigSection, "TEMPLATE", 0);
    settings.AUTOFILL = ini.ReadBool(kConfigSection, "AUTOFILL", false);
    settings.CIDSTYLE = ini.ReadInt(kConfigSection, "CIDSTYLE", 0);
    settings.DATESTYLE = ini.ReadInt(kConfigSection, "DATESTYLE", 0);
    // The one switch in this group that defaults to true: a file without the key gives the Thai
    // calendar in Styles().
    settings.YEARSTYLE = ini.ReadBool(kConfigSection, "YEARSTYLE", true);
    settings.LOGSTYLE = ini.ReadInt(kConfigSection, "LOGSTYLE", 0);
    settings.SPLITTER = ini.ReadInt(kConfigSection, "SPLITTER", 0);
    settings.SEXFORM = ini.ReadInt(kConfigSection, "SEXFORM", 0);
    settings.DATATYPE = ini.ReadInt(kConfigSection, "DATATYPE", 0);
    return settings;
}

ConfigSettings ConfigSettingsFrom(const IniValues& ini) {
    ConfigSettings config;
    config.Options = OptionsSettingsFrom(ini);
    // The options must be read first, since their TEMPLATE number chooses the key looked up here.
    // Only whether that text is empty is kept, not the text.
    config.TemplateHasText =
        !ini.ReadText(kTemplateSection, TemplateKeyName(config.Options.TEMPLATE)).empty();
    return config;
}

IniEntry MainEntry(std::string key, std::string value) {
    return {std::string(kMainSection), std::move(key), std::move(value)};
}

IniEntry ConfigEntry(std::string key, std::string value) {
    return {std::string(kConfigSection), std::move(key), std::move(value)};
}

} // namespace

std::string OptionsSettings::FieldSeparator() const {
    return FieldSeparatorFor(SPLITTER);
}

OutputStyles OptionsSettings::Styles() const {
    return OutputStyles{.CidStyle = CIDSTYLE,
                        .DateStyle = DATESTYLE,
                        .thaiCalendar = YEARSTYLE,
                        .SexForm = SEXFORM,
                        .DataType = DATATYPE};
}

// Any number without a case of its own gives a comma, 0 and negative values included: 2 gives a
// colon, 7 a comma. The result is therefore never empty.
std::string FieldSeparatorFor(int splitter) {
    switch (splitter) {
    case 1:
        return ";";
    case 2:
        return ":";
    case 3:
        return "\t";
    default:
        return ",";
    }
}

Loaded<MainSettings> ReadMainSettings(const std::filesystem::path& file,
                                      const std::string& documentsFolder) {
    const Loaded<IniValues> ini = ReadIniFile(file);
    // The settings are built whether or not the load reported an error, so a caller must look at
    // Error to tell a failed read from a good one.
    return {MainSettingsFrom(ini.Value, documentsFolder), ini.Error};
}

Loaded<OptionsSettings> ReadOptionsSettings(const std::filesystem::path& file) {
    const Loaded<IniValues> ini = ReadIniFile(file);
    return {OptionsSettingsFrom(ini.Value), ini.Error};
}

Loaded<ConfigSettings> ReadConfigSettings(const std::filesystem::path& file) {
    const Loaded<IniValues> ini = ReadIniFile(file);
    return {ConfigSettingsFrom(ini.Value), ini.Error};
}

FileOutcome WriteMainSettings(const std::filesystem::path& file, const MainSettings& settings) {
    // AUTORUN is a number when read but is saved as a switch: a 2 from the file goes back as 1.
    // KEYSENDER is read with these settings but is not among the entries.
    std::vector<IniEntry> entries = {
        MainEntry("AUTORUN", settings.AUTORUN != 0 ? "1" : "0"),
        MainEntry("AUTOSAVE", BoolText(settings.AUTOSAVE)),
        MainEntry("PICTURE", BoolText(settings.PICTURE)),
        ConfigEntry("YEARSOLD", BoolText(settings.YEARSOLD)),
    };
    for (std::size_t i = 0; i < settings.CUST.size(); ++i) {
        entries.push_back(ConfigEntry(CustomKey(i), BoolText(settings.CUST[i])));
        entries.push_back(ConfigEntry(CustomKey(i) + "TXT", settings.CUSTTXT[i]));
    }
    entries.push_back(ConfigEntry("PATH", settings.PATH));
    entries.push_back(ConfigEntry("REMARK", settings.REMARK));
    return WriteIniFile(file, entries);
}

FileOutcome WriteOptionsSettings(const std::filesystem::path& file, const OptionsSettings& settings,
                                 const std::optional<ReadOptions>& read) {
    std::vector<IniEntry> entries{
        ConfigEntry("TEMPLATE", std::to_string(settings.TEMPLATE)),
        ConfigEntry("AUTOFILL", BoolText(settings.AUTOFILL)),
        ConfigEntry("CIDSTYLE", std::to_string(settings.CIDSTYLE)),
        ConfigEntry("DATESTYLE", std::to_string(settings.DATESTYLE)),
        ConfigEntry("YEARSTYLE", BoolText(settings.YEARSTYLE)),
        ConfigEntry("LOGSTYLE", std::to_string(settings.LOGSTYLE)),
        ConfigEntry("SPLITTER", std::to_string(settings.SPLITTER)),
        ConfigEntry("SEXFORM", std::to_string(settings.SEXFORM)),
        ConfigEntry("DATATYPE", std::to_string(settings.DATATYPE)),
    };
    // Without read options neither key is put among the entries, so a caller that has no reader
    // choice to save passes none instead of blank values.
    if (read) {
        entries.push_back(MainEntry("QUICKREAD", BoolText(read->QuickRead)));
        entries.push_back(MainEntry("READER", read->Reader));
    }
    return WriteIniFile(file, entries);
}
