#include "settings/template_store.h"

#include "settings/settings_ini_file.h"
#include "settings/settings_keys.h"
#include "settings/template_items.h"

Loaded<std::string> loadFillFormTemplate(const std::filesystem::path& settingsFile, int number) {
    const Loaded<IniValues> ini = readIniFile(settingsFile);
    return {ini.value.readText(kTemplateSection, templateKeyName(number)), ini.error};
}

FileOutcome saveTemplate(const std::filesystem::path& settingsFile, int number,
                         const std::vector<std::string>& items) {
    return writeIniFile(settingsFile, {IniEntry{std::string(kTemplateSection),
                                                templateKeyName(number), joinTemplate(items)}});
}

bool isOKTemplate(const std::filesystem::path& settingsFile, int number) {
    return !loadFillFormTemplate(settingsFile, number).value.empty();
}
