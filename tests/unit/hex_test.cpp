/*
 * Checks the conversions between bytes and hex text in both directions, and the value of a single
 * digit.
 */
#include "pcsc/hex.h"

#include <gtest/gtest.h>

TEST(BytesToHex, WritesUpperCasePairsSeparatedByOneBlank) {
    EXPECT_EQ(BytesToHex({0x3B, 0x67, 0x00}), "3B 67 00");
    EXPECT_EQ(BytesToHex({0x0A}), "0A");
    EXPECT_EQ(BytesToHex({0xFF, 0xab}), "FF AB");
    EXPECT_EQ(BytesToHex({}), "");
}

// Separators are dropped before the digits are paired, so pairs ignore the blanks: "3b 67 0"
// leaves 3B670, five digits, and a zero in front makes 03 B6 70.
TEST(HexToBytes, KeepsOnlyHexDigitsAndPadsAnOddCountInFront) {
    const struct {
        const char* Text;
        Bytes Expected;
    } cases[] = {
        {"", {}},
        {"1", {0x01}},
        {"00A4", {0x00, 0xA4}},
        {"3b 67 0", {0x03, 0xB6, 0x70}},
        {"3B:67-00", {0x3B, 0x67, 0x00}},
        {"xyz: ghij", {}},
        {"GHIJ klmn", {}},
        {"ก ข 41", {0x41}},
        {"6 1 0 A", {0x61, 0x0A}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexToBytes(c.Text), c.Expected) << '"' << c.Text << '"';
    }
}

TEST(HexToBytes, RoundTripsBytesToHex) {
    Bytes all;
    for (int i = 0; i < 256; ++i) {
        all.push_back(static_cast<std::uint8_t>(i));
    }
    EXPECT_EQ(HexToBytes(BytesToHex(all)), all);
}

TEST(HexDigitValue, GivesDigitValuesAnd255ForEverythingElse) {
    EXPECT_EQ(HexDigitValue('0'), 0);
    EXPECT_EQ(HexDigitValue('9'), 9);
    EXPECT_EQ(HexDigitValue('a'), 10);
    EXPECT_EQ(HexDigitValue('F'), 15);
    // '/' and ':' enclose the decimal digits, and '@', 'G', '`' and 'g' lie just outside the
    // letters, so a range one too wide fails here.
    for (char c : {'G', 'g', ' ', '\0', '/', ':', '@', '`', '\xE0'}) {
        EXPECT_EQ(HexDigitValue(c), 255) << static_cast<int>(c);
    }
}
