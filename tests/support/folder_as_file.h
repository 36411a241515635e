#pragma once

#include "platform/files.h"
#include "platform/system_error.h"
#include "platform/utf8_path.h"

#include <filesystem>
#include <string>

// The system's own words for a folder opened as a file to append to, as the
// log file's writer meets it when a folder stands in Data.txt's place: "Is a
// directory" on Linux, "Access denied." on Windows.
inline std::string FolderAsFileReason(const std::filesystem::path& folder) {
    std::error_code error;
    platform::File::OpenForAppending(platform::Utf8Path(folder), error);
    return platform::ErrorMessage(error);
}
