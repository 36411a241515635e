#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

// Replaces a file at once by a complete new version: the bytes are written
// beside it under a name no other writer uses, brought to the disk, then
// renamed over it. A failing or interrupted write leaves the old file whole
// (or no file) under the name, never a cut one. An existing file keeps its
// permissions; the folder must exist. The system's reason when it failed.
std::error_code WriteWholeFile(const std::filesystem::path& file, std::string_view bytes);
