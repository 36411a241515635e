#include "settings/settings.h"

#include <vector>

#include "settings/settings_ini_file.h"
#include "settings/settings_keys.h"

namespace {

std::string CustomKey(std::size_t index) {
    return "CUST" + std::to_string(index + 1);
}

std::string BoolText(bool value) {
    return value ? "1" : "0";
}

MainSettings MainSettingsFrom(const IniValues& ini, const std::string& documentsFolder) {
    MainSettings settings;
    settings.AUTORUN = ini.readInt(kMainSection, "AUTORUN", 0);
    settings.AUTOSAVE = ini.readBool(kMainSection, "AUTOSAVE", false);
    settings.PICTURE = ini.readBool(kMainSection, "PICTURE", false);
    settings.YEARSOLD = ini.readBool(kConfigSection, "YEARSOLD", false);
    for (std::size_t i = 0; i < settings.CUST.size(); ++i) {
        settings.CUST[i] = ini.readBool(kConfigSection, CustomKey(i), false);
        settings.CUSTTXT[i] = ini.readText(kConfigSection, CustomKey(i) + "TXT");
    }
    settings.PATH = ini.readText(kConfigSection, "PATH", documentsFolder);
    settings.REMARK = ini.readText(kConfigSection, "REMARK");
    return settings;
}

OptionsSettings OptionsSettingsFrom(const IniValues& ini) {
    OptionsSettings settings;
    settings.TEMPLATE = ini.readInt(kConfigSection, "TEMPLATE", 0);
    settings.AUTOFILL = ini.readBool(kConfigSection, "AUTOFILL", false);
    settings.CIDSTYLE = ini.readInt(kConfigSection, "CIDSTYLE", 0);
    settings.DATESTYLE = ini.readInt(kConfigSection, "DATESTYLE", 0);
    settings.YEARSTYLE = ini.readInt(kConfigSection, "YEARSTYLE", 1);
    settings.LOGSTYLE = ini.readInt(kConfigSection, "LOGSTYLE", 0);
    settings.SPLITTER = ini.readInt(kConfigSection, "SPLITTER", 0);
    settings.SEXFORM = ini.readInt(kConfigSection, "SEXFORM", 0);
    settings.DATATYPE = ini.readInt(kConfigSection, "DATATYPE", 0);
    return settings;
}

ConfigSettings ConfigSettingsFrom(const IniValues& ini) {
    ConfigSettings config;
    config.TEMPLATE = ini.readInt(kConfigSection, "TEMPLATE", 0);
    config.templateHasText =
        !ini.readText(kTemplateSection, templateKeyName(config.TEMPLATE)).empty();
    Settings& settings = config.settings;
    settings.CIDSTYLE = ini.readInt(kConfigSection, "CIDSTYLE", 0);
    settings.DATESTYLE = ini.readInt(kConfigSection, "DATESTYLE", 0);
    settings.YEARSTYLE = ini.readBool(kConfigSection, "YEARSTYLE", false);
    settings.LOGSTYLE = ini.readInt(kConfigSection, "LOGSTYLE", 0);
    settings.SPLITTER = ini.readInt(kConfigSection, "SPLITTER", 0);
    settings.DATATYPE = ini.readInt(kConfigSection, "DATATYPE", 0);
    settings.AUTOFILL = ini.readBool(kConfigSection, "AUTOFILL", false);
    settings.SEXFORM = ini.readInt(kConfigSection, "SEXFORM", 0);
    settings.FieldSeparator = fieldSeparatorFor(settings.SPLITTER);
    return config;
}

IniEntry MainEntry(std::string key, std::string value) {
    return {std::string(kMainSection), std::move(key), std::move(value)};
}

IniEntry ConfigEntry(std::string key, std::string value) {
    return {std::string(kConfigSection), std::move(key), std::move(value)};
}

} // namespace

OutputStyles Settings::outputStyles() const {
    return OutputStyles{.cidStyle = CIDSTYLE,
                        .dateStyle = DATESTYLE,
                        .thaiCalendar = YEARSTYLE,
                        .sexForm = SEXFORM,
                        .dataType = DATATYPE};
}

std::string fieldSeparatorFor(int splitter) {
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

Loaded<MainSettings> readMainSettings(const std::filesystem::path& file,
                                      const std::string& documentsFolder) {
    const Loaded<IniValues> ini = readIniFile(file);
    return {MainSettingsFrom(ini.value, documentsFolder), ini.error};
}

Loaded<OptionsSettings> readOptionsSettings(const std::filesystem::path& file) {
    const Loaded<IniValues> ini = readIniFile(file);
    return {OptionsSettingsFrom(ini.value), ini.error};
}

Loaded<ConfigSettings> readConfigSettings(const std::filesystem::path& file) {
    const Loaded<IniValues> ini = readIniFile(file);
    return {ConfigSettingsFrom(ini.value), ini.error};
}

FileOutcome writeMainSettings(const std::filesystem::path& file, const MainSettings& settings) {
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
    return writeIniFile(file, entries);
}

FileOutcome writeOptionsSettings(const std::filesystem::path& file,
                                 const OptionsSettings& settings) {
    return writeIniFile(file, {
                                  ConfigEntry("TEMPLATE", std::to_string(settings.TEMPLATE)),
                                  ConfigEntry("AUTOFILL", BoolText(settings.AUTOFILL)),
                                  ConfigEntry("CIDSTYLE", std::to_string(settings.CIDSTYLE)),
                                  ConfigEntry("DATESTYLE", std::to_string(settings.DATESTYLE)),
                                  ConfigEntry("YEARSTYLE", std::to_string(settings.YEARSTYLE)),
                                  ConfigEntry("LOGSTYLE", std::to_string(settings.LOGSTYLE)),
                                  ConfigEntry("SPLITTER", std::to_string(settings.SPLITTER)),
                                  ConfigEntry("SEXFORM", std::to_string(settings.SEXFORM)),
                                  ConfigEntry("DATATYPE", std::to_string(settings.DATATYPE)),
                              });
}
