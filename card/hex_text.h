#pragma once

#include <string>
#include <string_view>

// Turns an answer text of the BytesToHex layout ("41 42 43") back into raw
// bytes, one byte per pair read every third character. A pair that is not two
// hexadecimal digits gives the byte 0.
std::string HexTextToRaw(std::string_view text);
