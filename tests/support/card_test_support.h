#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Strict UTF-8: no stray continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF.
inline bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// The card's own encoding of a text of ASCII and Thai letters (U+0E01 to
// U+0E5B), the way the card stores names and addresses.
inline std::string ToCp874(std::string_view utf8) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            bytes += utf8[i];
            ++i;
            continue;
        }
        const char32_t code = ((lead & 0x0F) << 12) |
                              ((static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6) |
                              (static_cast<unsigned char>(utf8[i + 2]) & 0x3F);
        bytes += static_cast<char>(code - 0x0E00 + 0xA0);
        i += 3;
    }
    return bytes;
}

// A fixed-length card field: the text in the card's encoding, filled with
// blanks to `width` bytes.
inline std::string CardField(std::string_view utf8, std::size_t width) {
    std::string bytes = ToCp874(utf8);
    bytes.resize(width, ' ');
    return bytes;
}
