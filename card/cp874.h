#pragma once

#include <string>
#include <string_view>

// Converts text in the Thai single-byte code page 874 to UTF-8. Every byte
// gives exactly one character, so the result is always valid UTF-8.
std::string Cp874ToUtf8(std::string_view raw);

// Whether the code page gives the byte a character of its own.
bool HasCp874Character(unsigned char byte);

// The same conversion for showing raw card data: bytes that have no character
// in the code page, and NUL, are left out.
std::string Cp874ToUtf8DroppingUnassigned(std::string_view raw);
