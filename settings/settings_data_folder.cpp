/*
 * Chooses the folder to show from the stored PATH text, falling back to Documents.
 */
#include "settings/settings_data_folder.h"

#include "card/text_tools.h"

namespace {

bool NamesExistingFolder(std::string_view text) {
    std::error_code error;
    // Trimming serves only the blank test; the folder is looked up with the text as stored.
    return !TrimText(text).empty() &&
           std::filesystem::is_directory(std::filesystem::path(text), error);
}

std::string WithoutTrailingSeparator(std::string folder) {
    // "/data/" becomes "/data", while "/" is kept.
    if (folder.size() > 1 && folder.back() == std::filesystem::path::preferred_separator) {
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
    // A failed creation is not reported, and the path is returned all the same.
    std::filesystem::create_directories(documentsFolder, error);
    return WithoutTrailingSeparator(documentsFolder.string());
}
