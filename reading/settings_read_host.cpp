/*
 * Asks for the settings afresh on each call and keeps no copy between calls; the optional
 * adjustment runs last, so it wins over the file.
 */
#include "reading/settings_read_host.h"

#include <QStandardPaths>

namespace {

std::string DocumentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
}

} // namespace

SettingsReadHost::SettingsReadHost(std::filesystem::path settingsFile, Adjustment adjust)
    : SettingsFile(std::move(settingsFile)), Adjust(std::move(adjust)) {}

ReadChoices SettingsReadHost::Choices() {
    ReadChoices choices = ChoicesFromSettings(SettingsFile, DocumentsFolder());
    // Calling an empty std::function throws, and the default adjustment is empty.
    if (Adjust) {
        Adjust(choices);
    }
    return choices;
}

bool SettingsReadHost::ReadsOnInsertion() {
    return ReadEveryCard || ReadMainSettings(SettingsFile, DocumentsFolder()).Value.AUTORUN != 0;
}
