#pragma once

#include <cstdint>
#include <string>

// Sentences for the log panel: result codes of PC/SC calls and ISO/IEC 7816-4
// status words.
std::string ErrorText(std::uint32_t code);
std::string SCardErrorText(std::uint32_t code);
std::string SystemErrorText(std::uint32_t code);
std::string StatusWordText(std::uint16_t statusWord);
