#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Paths are UTF-8 inside the program on every system. A path's string() is in
// the system's narrow encoding, which on Windows is not UTF-8: these two cross
// between std::filesystem::path and the program's text.
namespace platform {

std::string Utf8Path(const std::filesystem::path& path);
std::filesystem::path PathOfUtf8(std::string_view text);

} // namespace platform
