/*
 * Keeps each template as one joined text under its own key in the settings file. Loading reads the
 * file afresh and returns the text unsplit.
 */
#include "settings/template_store.h"

#include "settings/settings_ini_file.h"
#include "settings/settings_keys.h"
#include "settings/template_items.h"

Loaded<std::string> LoadFillFormTemplate(const std::filesystem::path& settingsFile, int number) {
    const Loaded<IniValues> ini = ReadIniFile(settingsFile);
    // The error goes along with the text, so a caller can tell an unreadable file from a missing
    // template.
    return {ini.Value.ReadText(kTemplateSection, TemplateKeyName(number)), ini.Error};
}

FileOutcome saveTemplate(const std::filesystem::path& settingsFile, int number,
                         const std::vector<std::string>& items) {
    return WriteIniFile(settingsFile, {IniEntry{std::string(kTemplateSection),
                                                TemplateKeyName(number), JoinTemplate(items)}});
}

bool isOKTemplate(const std::filesystem::path& settingsFile, int number) {
    return !LoadFillFormTemplate(settingsFile, number).Value.empty();
}
