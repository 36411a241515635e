#include "output/privacy_check.h"

#include "output/log_paths.h"
#include "platform/private_files.h"
#include "platform/utf8_path.h"

std::vector<std::string> PrivacyWarnings(std::string_view dataFolder,
                                         const std::filesystem::path& settingsFile,
                                         bool settingsHoldAToken) {
    const std::filesystem::path logFolder = LogFolderFor(dataFolder);
    const std::filesystem::path logFile = LogFileIn(logFolder);
    std::vector<std::string> warnings;
    const std::string others = " can be read by other users of this computer.";
    const auto readableByOthers = [](const std::filesystem::path& path) {
        return platform::ReadableByOthers(platform::Utf8Path(path));
    };
    if (readableByOthers(logFolder)) {
        warnings.push_back("The data folder " + platform::Utf8Path(logFolder) + others);
    }
    if (readableByOthers(logFile)) {
        warnings.push_back("The log file " + platform::Utf8Path(logFile) + others);
    }
    if (settingsHoldAToken && readableByOthers(settingsFile)) {
        warnings.push_back("The settings file " + platform::Utf8Path(settingsFile) +
                           " holds the service's token and" + others);
    }
    return warnings;
}
