#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// "3B 67 00": two upper-case digits a byte, one blank between pairs.
std::string BytesToHex(const Bytes& bytes);
// Keeps only hexadecimal digits; an odd count gets a leading 0 digit.
Bytes HexToBytes(const std::string& text);
// 0 to 15 for a hexadecimal digit of either case, 255 for anything else.
std::uint8_t HexDigitValue(char c);
