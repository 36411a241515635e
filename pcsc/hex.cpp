/*
 * Converts between bytes and hexadecimal text; HexToBytes gathers digit values through
 * HexDigitValue first and pairs them afterwards, so separators may stand anywhere.
 */
#include "pcsc/hex.h"

std::string BytesToHex(const Bytes& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::uint8_t b : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

std::uint8_t HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<std::uint8_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint8_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<std::uint8_t>(c - 'A' + 10);
    }
    return 255;
}

Bytes HexToBytes(const std::string& text) {
    std::vector<std::uint8_t> digits;
    // The extra place is for the leading 0 that an odd count gets.
    digits.reserve(text.size() + 1);
    for (char c : text) {
        const std::uint8_t value = HexDigitValue(c);
        if (value != 255) {
            digits.push_back(value);
        }
    }
    // Padding in front keeps the last digit lowest: "3B 6" gives 3, B, 6, then 0, 3, B, 6, and so
    // the bytes 03 B6.
    if (digits.size() % 2 != 0) {
        digits.insert(digits.begin(), 0);
    }
    Bytes bytes;
    bytes.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>((digits[i] << 4) | digits[i + 1]));
    }
    return bytes;
}
