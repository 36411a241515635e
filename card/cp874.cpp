/*
 * Converts code page 874 bytes to UTF-8 in two steps, byte to code point and code point to UTF-8
 * bytes. Cp874ToUtf8 converts every byte, while Cp874ToUtf8DroppingUnassigned first filters out
 * zero bytes and unassigned positions and then uses the same conversion.
 */
#include "card/cp874.h"

#include <cstdint>

namespace {

char32_t Cp874CodePoint(unsigned char byte) {
    if (byte < 0x80) {
        return byte;
    }
    if ((byte >= 0xA1 && byte <= 0xDA) || (byte >= 0xDF && byte <= 0xFB)) {
        // Both ranges keep their order in Unicode's Thai block, so one offset serves them: 0xA1
        // becomes U+0E01 and 0xFB becomes U+0E5B.
        return U'\u0E00' + (byte - 0xA0);
    }
    switch (byte) {
    case 0x80:
        return U'\u20AC';
    case 0x85:
        return U'\u2026';
    case 0x91:
        return U'\u2018';
    case 0x92:
        return U'\u2019';
    case 0x93:
        return U'\u201C';
    case 0x94:
        return U'\u201D';
    case 0x95:
        return U'\u2022';
    case 0x96:
        return U'\u2013';
    case 0x97:
        return U'\u2014';
    default:
        // 0xA0 is the no-break space U+00A0; the positions that the code
        // page leaves empty keep their own number as well.
        return byte;
    }
}

void AppendUtf8(std::string& text, char32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        // Three bytes are enough, as no code point from Cp874CodePoint exceeds U+20AC. U+0E01
        // becomes E0 B8 81.
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string Cp874ToUtf8(std::string_view raw) {
    std::string text;
    // Three bytes is the longest form AppendUtf8 writes, so the text does not need to grow while
    // it is filled.
    text.reserve(raw.size() * 3);
    for (char c : raw) {
        AppendUtf8(text, Cp874CodePoint(static_cast<unsigned char>(c)));
    }
    return text;
}

bool HasCp874Character(unsigned char byte) {
    // These gaps must agree with the cases of Cp874CodePoint: 0x80, 0x85 and 0x91 to 0x97 lie
    // between them and count as assigned, as does 0xA0.
    const bool unassigned = (byte >= 0x81 && byte <= 0x84) || (byte >= 0x86 && byte <= 0x90) ||
                            (byte >= 0x98 && byte <= 0x9F) || (byte >= 0xDB && byte <= 0xDE) ||
                            byte >= 0xFC;
    return !unassigned;
}

std::string Cp874ToUtf8DroppingUnassigned(std::string_view raw) {
    std::string assigned;
    for (char c : raw) {
        if (c != '\0' && HasCp874Character(static_cast<unsigned char>(c))) {
            assigned += c;
        }
    }
    return Cp874ToUtf8(assigned);
}
