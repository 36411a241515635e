#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// How the virtual card behaves towards the reading program.
enum class CardKind {
    ThaiId,           // SELECT and reads answer 61xx; data fetched with GET RESPONSE
    ThaiIdDirect,     // SELECT answers 61xx; reads return their data with 9000
    ThaiIdSecondForm, // like ThaiId, but GET RESPONSE gives data only with P2 = 01
    Visa,             // only the Visa application can be selected
    Mastercard,       // only the Mastercard application can be selected
    Refusing,         // every command refused
    // Misbehaving Thai ID cards, for fault tests:
    Mangled,     // reads announce another length and return bytes of noise
    WrongLength, // GET RESPONSE always answers 6Cxx and never gives the data
    Huge,        // reads return 3000 bytes of noise at once with 9000
    NotReady,    // like ThaiId, but refuses the first read after power-on (6985)
};

// Layout of the card's memory: where each block the program reads lives.
namespace card_layout {
constexpr std::size_t kVersion = 0x0000, kVersionLength = 4;
constexpr std::size_t kCid = 0x0004, kCidLength = 13;
constexpr std::size_t kNames = 0x0011; // Thai 100, English 100, birth 8, sex 1
constexpr std::size_t kNameLength = 100, kDateLength = 8;
constexpr std::size_t kIssuer = 0x00E2; // request number 20, place of issue 100, 13 unused
constexpr std::size_t kRequestLength = 20, kPlaceLength = 100;
constexpr std::size_t kDates = 0x0167; // issue 8, expiry 8, religion 2
constexpr std::size_t kReligionLength = 2;
constexpr std::size_t kPhoto = 0x017B, kPhotoLength = 5118;
constexpr std::size_t kAddress = 0x1579, kAddressLength = 160;
constexpr std::size_t kCardNumber = 0x1619, kCardNumberLength = 14;
constexpr std::size_t kSize = kCardNumber + kCardNumberLength;
} // namespace card_layout

// A card described in a text file of "key = value" lines (UTF-8).
struct CardProfile {
    Bytes Atr;
    Bytes Memory; // card_layout::kSize bytes
    Bytes Photo;  // the kPhotoLength bytes of the photo area, JPEG plus padding
};

// Reads a card file; on failure returns false and says why in error.
bool LoadCardProfile(const std::string& path, CardProfile& profile, std::string& error);

// "3B 67 00": byte pairs separated by blanks.
bool ParseHexPairs(const std::string& text, Bytes& bytes);

// UTF-8 text in the card's Thai single-byte code (code page 874). False when
// a character has no place in that code.
bool EncodeThai(const std::string& utf8, Bytes& out);
