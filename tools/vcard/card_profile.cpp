/*
 * Turns a text file of keys and values into the memory image, photo and answer to reset of a
 * virtual card. LoadCardProfile first gathers the lines in a map, then encodes the value of each
 * table entry to single bytes and places it in a memory filled with blanks, and last adds the
 * photo and the ATR. The first failure stops it with false and a text in error, leaving the
 * profile partly filled.
 */
#include "tools/vcard/card_profile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

std::string Trim(const std::string& text) {
    // The carriage return is trimmed as well, so files with CRLF line ends read the same.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Needs pos inside the text and moves it on only on success. Lead bytes of four-byte sequences are
// refused, as no such character has a place in the card's code. E0 B8 81 gives 0, then 0x38, then
// 0x0E01.
bool ReadUtf8(const std::string& text, std::size_t& pos, char32_t& code) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    int extra = 0;
    if (lead < 0x80) {
        code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        code = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        code = lead & 0x0F;
        extra = 2;
    } else {
        return false;
    }
    if (pos + extra >= text.size() && extra > 0) {
        return false;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        code = (code << 6) | (next & 0x3F);
    }
    pos += extra + 1;
    return true;
}

bool EncodeCodePoint(char32_t code, std::uint8_t& byte) {
    if (code < 0x80) {
        byte = static_cast<std::uint8_t>(code);
        return true;
    }
    // The two ranges leave out 0E3B to 0E3E, where Unicode has no Thai characters. 0E01 becomes A1
    // and 0E5B becomes FB.
    if ((code >= 0x0E01 && code <= 0x0E3A) || (code >= 0x0E3F && code <= 0x0E5B)) {
        byte = static_cast<std::uint8_t>(code - 0x0E00 + 0xA0);
        return true;
    }
    return false;
}

// Places text at an offset, padded with blanks to the field's length.
bool PutField(Bytes& memory, std::size_t offset, std::size_t length, const Bytes& value,
              const std::string& key, std::string& error) {
    // Counted after encoding: a Thai letter is three bytes in UTF-8 but one here. Nothing is
    // written when the value is too long, so the neighbouring field is not overrun.
    if (value.size() > length) {
        error = key + " takes " + std::to_string(value.size()) + " bytes on the card, at most " +
                std::to_string(length) + " fit";
        return false;
    }
    std::copy(value.begin(), value.end(), memory.begin() + static_cast<long>(offset));
    std::fill(memory.begin() + static_cast<long>(offset + value.size()),
              memory.begin() + static_cast<long>(offset + length), ' ');
    return true;
}

struct FieldPlace {
    const char* Key;
    std::size_t Offset;
    std::size_t Length;
};

// Outside the photo, bytes that belong to no entry keep the blanks of the initial fill. The number
// added to a block's start skips its earlier fields: birth at 200 takes 8 bytes, so sex is at 208.
constexpr FieldPlace kFields[] = {
    {"version", card_layout::kVersion, card_layout::kVersionLength},
    {"cid", card_layout::kCid, card_layout::kCidLength},
    {"thai_name", card_layout::kNames, card_layout::kNameLength},
    {"english_name", card_layout::kNames + 100, card_layout::kNameLength},
    {"birth", card_layout::kNames + 200, card_layout::kDateLength},
    {"sex", card_layout::kNames + 208, 1},
    {"request_number", card_layout::kIssuer, card_layout::kRequestLength},
    {"place_of_issue", card_layout::kIssuer + 20, card_layout::kPlaceLength},
    {"issue", card_layout::kDates, card_layout::kDateLength},
    {"expiry", card_layout::kDates + 8, card_layout::kDateLength},
    {"religion", card_layout::kDates + 16, card_layout::kReligionLength},
    {"address", card_layout::kAddress, card_layout::kAddressLength},
    {"card_number", card_layout::kCardNumber, card_layout::kCardNumberLength},
};

bool ReadPhoto(const std::filesystem::path& path, Bytes& photo, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open the photo " + path.string();
        return false;
    }
    photo.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (photo.size() > card_layout::kPhotoLength) {
        error = "the photo " + path.string() + " has " + std::to_string(photo.size()) +
                " bytes, at most " + std::to_string(card_layout::kPhotoLength) + " fit";
        return false;
    }
    // LoadCardProfile copies the whole vector into the memory, so it must have exactly the area's
    // length; a shorter file gets zeros behind it.
    photo.resize(card_layout::kPhotoLength, 0);
    return true;
}

} // namespace

bool ParseHexPairs(const std::string& text, Bytes& bytes) {
    bytes.clear();
    std::istringstream pairs(text);
    std::string pair;
    while (pairs >> pair) {
        // Checked before stoul, which throws when it finds no digits. "3B6700" fails for its size,
        // while text without any pair succeeds with no bytes, which LoadCardProfile relies on for
        // a missing ATR.
        if (pair.size() != 2 || !std::isxdigit(static_cast<unsigned char>(pair[0])) ||
            !std::isxdigit(static_cast<unsigned char>(pair[1]))) {
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    return true;
}

bool EncodeThai(const std::string& utf8, Bytes& out) {
    out.clear();
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t code = 0;
        std::uint8_t byte = 0;
        if (!ReadUtf8(utf8, pos, code) || !EncodeCodePoint(code, byte)) {
            return false;
        }
        out.push_back(byte);
    }
    return true;
}

bool LoadCardProfile(const std::string& path, CardProfile& profile, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot open the card file " + path;
        return false;
    }
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(file, line)) {
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') {
            continue;
        }
        const auto equals = trimmed.find('=');
        if (equals == std::string::npos) {
            error = "line without \"=\" in " + path + ": " + trimmed;
            return false;
        }
        // Split at the first equals sign, so a value may hold more of them. A repeated key keeps
        // its last value, and a key that is not looked up later is ignored.
        values[Trim(trimmed.substr(0, equals))] = Trim(trimmed.substr(equals + 1));
    }

    profile.Memory.assign(card_layout::kSize, ' ');
    for (const FieldPlace& field : kFields) {
        Bytes encoded;
        // The map's operator[] turns a missing key into an empty value, which leaves the field
        // blank.
        if (!EncodeThai(values[field.Key], encoded)) {
            error = field.Key + std::string(" holds a character the card's code cannot store");
            return false;
        }
        if (!PutField(profile.Memory, field.Offset, field.Length, encoded, field.Key, error)) {
            return false;
        }
    }
    profile.Photo.assign(card_layout::kPhotoLength, 0);
    if (!values["photo"].empty()) {
        // A relative photo name is taken from the card file's directory, not from the working
        // directory.
        const auto photoPath = std::filesystem::path(path).parent_path() / values["photo"];
        if (!ReadPhoto(photoPath, profile.Photo, error)) {
            return false;
        }
    }
    std::copy(profile.Photo.begin(), profile.Photo.end(),
              profile.Memory.begin() + card_layout::kPhoto);

    if (!ParseHexPairs(values["atr"], profile.Atr)) {
        error = "atr must be hexadecimal byte pairs";
        return false;
    }
    if (profile.Atr.empty()) {
        profile.Atr = {0x3B, 0x67, 0x00, 0x00, 0x4B, 0x52, 0x56, 0x43, 0x41, 0x52, 0x44};
    }
    return true;
}
