/*
 * Turns the stored PATH text into a folder path, falling back to the Documents folder when the
 * text names no existing one.
 */
#include "settings/settings_data_folder.h"

#include "card/text_tools.h"
#include "platform/utf8_path.h"

namespace {

bool NamesExistingFolder(std::string_view text) {
    std::error_code error;
    // With an error code, is_directory gives false for a path the system refuses instead of
    // throwing.
    return !TrimText(text).empty() &&
           std::filesystem::is_directory(platform::PathOfUtf8(text), error);
}

// "/" on every system, and the system's own ("\\" on Windows).
bool IsSeparator(char c) {
    return c == '/' || c == static_cast<char>(std::filesystem::path::preferred_separator);
}

std::string WithoutTrailingSeparator(std::string folder) {
    // "/data/" becomes "/data", "/data//" becomes "/data/", and "/" stays because its size is 1.
    if (folder.size() > 1 && IsSeparator(folder.back())) {
        folder.pop_back();
    }
    return folder;
}

} // namespace

std::string ResolveDataFolder(std::string_view pathText,
                              const std::filesystem::path& documentsFolder) {
    if (NamesExistingFolder(pathText)) {
        return WithoutTrailingSeparator(std::string(pathText));
    }
    std::error_code error;
    std::filesystem::create_directories(documentsFolder, error);
    return WithoutTrailingSeparator(platform::Utf8Path(documentsFolder));
}
