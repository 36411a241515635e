#pragma once

#include <string>
#include <string_view>

// Text crosses at Windows' calls: UTF-8 inside the program, UTF-16 (the W
// functions) at the system.
namespace platform {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

} // namespace platform
