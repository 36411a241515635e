/*
 * Gathers the settings of a read into one ReadChoices; ChoicesFromSettings loads them from the
 * file, resolves the data folder and hands over to ChoicesFrom, so both ways map settings alike.
 */
#include "reading/read_choices.h"

#include "settings/settings_data_folder.h"

ReadChoices ChoicesFrom(const MainSettings& main, const OptionsSettings& options,
                        std::string dataFolder) {
    // TemporaryPhoto is not set from the settings and keeps its default, true.
    ReadChoices choices;
    choices.AutoSave = main.AUTOSAVE;
    choices.Photo = main.PICTURE;
    choices.Ages = main.YEARSOLD ? AgeMode::RoundedUp : AgeMode::YearsAndMonths;
    choices.Custom = main.CUSTTXT;
    choices.DataFolder = std::move(dataFolder);
    choices.Options = options;
    choices.TemplateNumber = options.TEMPLATE;
    choices.Quick = main.QUICKREAD;
    return choices;
}

ReadChoices ChoicesFromSettings(const std::filesystem::path& settingsFile,
                                const std::string& documentsFolder) {
    const MainSettings main = ReadMainSettings(settingsFile, documentsFolder).Value;
    return ChoicesFrom(main, ReadOptionsSettings(settingsFile).Value,
                       ResolveDataFolder(main.PATH, documentsFolder));
}
