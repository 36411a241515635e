/*
 * Finds the settings file for this run and clears what interrupted writes left behind. Both take
 * the file's place as the starting point, since the data folder is known only from the settings in
 * it.
 */
#include "app/program_files.h"

#include "reading/read_records.h"
#include "settings/settings.h"
#include "settings/settings_data_folder.h"
#include "settings/settings_path.h"

#include <QCoreApplication>
#include <QStandardPaths>

std::filesystem::path SettingsFileOf(const CommandLine& line) {
    return SettingsFilePath(QCoreApplication::applicationFilePath().toStdString(), line.IniFile,
                            SettingsEnvironment::FromProcess());
}

void RemoveLeftoversOfStoppedRuns(const std::filesystem::path& settingsFile) {
    const std::string documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    // The PATH setting is resolved against the documents folder before the cleaning, which needs
    // both places.
    const std::string dataFolder =
        ResolveDataFolder(ReadMainSettings(settingsFile, documents).Value.PATH, documents);
    RemoveLeftoversOfStoppedWrites(settingsFile, dataFolder);
}
