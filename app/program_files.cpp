#include "app/program_files.h"

#include "settings/settings_path.h"

#include <QCoreApplication>

std::filesystem::path SettingsFileOf(const CommandLine& line) {
    return SettingsFilePath(QCoreApplication::applicationFilePath().toStdString(), line.IniFile,
                            SettingsEnvironment::FromProcess());
}
