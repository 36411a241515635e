/*
 * Pins down the conversions between raw bytes, hex text, CP874 and UTF-8, and the trimming and
 * splitting of text. Tables pair an input with its exact output, and two loops send every byte
 * value through a conversion. The tests share no state, so their order does not matter.
 */
#include "card/cp874.h"
#include "card/hex_text.h"
#include "card/text_tools.h"
#include "pcsc/hex.h"
#include "tests/support/card_test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::string_literals;

// Pairs start at offsets 0, 3, 6 and so on. A pair with a bad digit becomes a zero byte, while a
// lone digit at the end is dropped: "4 42" reads "4 " as 0 and ignores the "2" at offset 3.
TEST(HexTextToRaw, ReadsOnePairEveryThirdCharacter) {
    const struct {
        std::string Text;
        std::string Raw;
    } cases[] = {
        {"", ""},        {"41 42 43", "ABC"},   {"41 42", "AB"},
        {"6C", "\x6C"},  {"ab ff", "\xAB\xFF"}, {"41 G2 43", "A\0C"s},
        {"4 42", "\0"s}, {"41 4", "A"},         {"4", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexTextToRaw(c.Text), c.Raw) << '"' << c.Text << '"';
    }
}

TEST(HexTextToRaw, UndoesBytesToHexForEveryByte) {
    Bytes all;
    std::string raw;
    // The counter is an int because an 8-bit one would wrap and never reach 256.
    for (int i = 0; i < 256; ++i) {
        all.push_back(static_cast<std::uint8_t>(i));
        raw += static_cast<char>(i);
    }
    EXPECT_EQ(HexTextToRaw(BytesToHex(all)), raw);
}

// Thai bytes map by a fixed offset of 0xD60, so 0xA1 gives U+0E01. Unassigned bytes keep their own
// number, so 0xDB gives U+00DB.
TEST(DecodingCp874, MapsEachRegionOfTheCodePage) {
    const struct {
        unsigned char Byte;
        std::string Utf8;
    } cases[] = {
        {0x00, "\0"s},    {0x41, "A"},      {0x7F, "\x7F"},   {0x80, "\u20AC"}, {0x85, "\u2026"},
        {0x91, "\u2018"}, {0x92, "\u2019"}, {0x93, "\u201C"}, {0x94, "\u201D"}, {0x95, "\u2022"},
        {0x96, "\u2013"}, {0x97, "\u2014"}, {0xA0, "\u00A0"}, {0xA1, "ก"},      {0xDA, "\u0E3A"},
        {0xDF, "฿"},      {0xFB, "\u0E5B"}, {0x81, "\u0081"}, {0x90, "\u0090"}, {0x98, "\u0098"},
        {0x9F, "\u009F"}, {0xDB, "\u00DB"}, {0xDE, "\u00DE"}, {0xFC, "\u00FC"}, {0xFF, "\u00FF"},
    };
    for (const auto& c : cases) {
        // Building the string from a count and a character keeps byte 0x00 as one byte instead of
        // an empty string.
        EXPECT_EQ(Cp874ToUtf8(std::string(1, static_cast<char>(c.Byte))), c.Utf8)
            << std::hex << static_cast<int>(c.Byte);
    }
}

TEST(DecodingCp874, GivesValidUtf8ForEveryByte) {
    std::string all;
    for (int i = 0; i < 256; ++i) {
        all += static_cast<char>(i);
    }
    EXPECT_TRUE(IsValidUtf8(Cp874ToUtf8(all)));
    EXPECT_EQ(Cp874ToUtf8(ToCp874("นาย สมชาย")), "นาย สมชาย");
}

TEST(DecodingTrim, RemovesCodes0To32AtTheEndsOnly) {
    EXPECT_EQ(TrimText(" \t\0สม\0ชาย \0 "s), "สม\0ชาย"s);
    EXPECT_EQ(TrimText(Cp874ToUtf8("\0\xCA\xC1\0\xAA\0"s)), "สม\0ช"s);
    EXPECT_EQ(TrimText("  \x01 \x20"), "");
    EXPECT_EQ(TrimText("a b"), "a b");
    // A no-break space (U+00A0) is not filler.
    EXPECT_EQ(TrimText("\u00A0x "), "\u00A0x");
}

// Empty text gives no parts, but other text gives one part more than it has separators, so a
// separator at the end adds an empty part.
TEST(SplitText, KeepsEmptyPartsAndBlanks) {
    using Parts = std::vector<std::string>;
    const struct {
        std::string Text;
        Parts Expected;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a#", {"a", ""}},
        {"#", {"", ""}},
        {"นาย#สม##ใจดี", {"นาย", "สม", "", "ใจดี"}},
        {" a # b ", {" a ", " b "}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitText('#', c.Text), c.Expected) << '"' << c.Text << '"';
    }
    EXPECT_EQ(SplitText(';', "CID;[TAB];"), (Parts{"CID", "[TAB]", ""}));
}
