/*
 * Works out the log folder and log file from the data folder through the shared path functions,
 * tests each path on its own and gathers the warnings in a fixed order: folder, log file, settings
 * file.
 */
#include "output/privacy_check.h"

#include "output/log_paths.h"
#include "settings/whole_file.h"

std::vector<std::string> PrivacyWarnings(std::string_view dataFolder,
                                         const std::filesystem::path& settingsFile,
                                         bool settingsHoldAToken) {
    const std::filesystem::path logFolder = LogFolderFor(dataFolder);
    const std::filesystem::path logFile = LogFileIn(logFolder);
    std::vector<std::string> warnings;
    const std::string others = " can be read by other users of this computer.";
    if (ReadableByOthers(logFolder)) {
        warnings.push_back("The data folder " + logFolder.string() + others);
    }
    if (ReadableByOthers(logFile)) {
        warnings.push_back("The log file " + logFile.string() + others);
    }
    // The flag comes first: without a token in it, the settings file is not tested at all.
    if (settingsHoldAToken && ReadableByOthers(settingsFile)) {
        warnings.push_back("The settings file " + settingsFile.string() +
                           " holds the service's token and" + others);
    }
    return warnings;
}
