#pragma once

#include "platform/files.h"
#include "platform/system_error.h"
#include "platform/utf8_path.h"

#include <filesystem>
#include <string>

// The system's words for a write to a file whose name a folder has taken, as
// the program tells them: "Is a directory" on Linux, "Access denied." on
// Windows.
inline std::string WordsForAFolderInAFilesPlace(const std::filesystem::path& folder) {
    std::error_code error;
    platform::File::OpenForAppending(platform::Utf8Path(folder), error);
    return platform::ErrorMessage(error);
}
