#pragma once

#include <string>
#include <string_view>

// Converts text in the Thai single-byte code page 874 to UTF-8. Every byte
// gives exactly one character, so the result is always valid UTF-8.
std::string Cp874ToUtf8(std::string_view raw);
