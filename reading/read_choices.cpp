#include "reading/read_choices.h"

#include "settings/settings_data_folder.h"

ReadChoices ChoicesFromSettings(const std::filesystem::path& settingsFile,
                                const std::string& documentsFolder) {
    const MainSettings main = ReadMainSettings(settingsFile, documentsFolder).Value;
    ReadChoices choices;
    choices.AutoSave = main.AUTOSAVE;
    choices.Photo = main.PICTURE;
    choices.Ages = main.YEARSOLD ? AgeMode::RoundedUp : AgeMode::YearsAndMonths;
    choices.Custom = main.CUSTTXT;
    choices.DataFolder = ResolveDataFolder(main.PATH, documentsFolder);
    choices.Options = ReadOptionsSettings(settingsFile).Value;
    choices.TemplateNumber = choices.Options.TEMPLATE;
    choices.Quick = main.QUICKREAD;
    return choices;
}
