#include "pcsc/constants.h"
#include "pcsc/errortext.h"
#include "platform/system_error.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Code has 32 bits to hold smart-card results; the status word tests narrow it to 16.
struct Row {
    std::uint32_t Code;
    const char* Text;
};

} // namespace

// Every code the program itself names and tests for is told in its own words.
TEST(SCardErrorText, EveryCodeTheProgramNamesHasItsOwnText) {
    const scard::Result codes[] = {
        scard::S_SUCCESS,           scard::F_INTERNAL_ERROR,      scard::E_CANCELLED,
        scard::E_INVALID_HANDLE,    scard::E_INVALID_PARAMETER,   scard::E_TIMEOUT,
        scard::E_SHARING_VIOLATION, scard::E_NO_ACCESS,           scard::E_NO_SERVICE,
        scard::E_SERVICE_STOPPED,   scard::E_UNSUPPORTED_FEATURE, scard::E_NO_READERS_AVAILABLE,
    };
    std::set<std::string> texts;
    for (const scard::Result code : codes) {
        const std::string text = SCardErrorText(code);
        EXPECT_NE(text, "Unknown error code.") << std::hex << code;
        // The insertion reports false if the text is already in the set, so two codes sharing one
        // text fail here.
        EXPECT_TRUE(texts.insert(text).second) << std::hex << code << ": " << text;
    }
}

TEST(SCardErrorText, GivesTheStandardWordsForACode) {
    const Row rows[] = {
        {0x00000000, "OK"},
        {0x8010000B, "The smart card cannot be accessed because of other connections outstanding."},
        {0x8010002E, "Cannot find a smart card reader."},
        {0x80100069, "The smart card has been removed, so further communication is not possible."},
        {0x8010006F, "No PIN was presented to the Smart card."},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SCardErrorText(row.Code), row.Text) << std::hex << row.Code;
    }
}

TEST(SCardErrorText, GivesUnknownForCodesOutsideTheTable) {
    // 0x80100070 comes right after 0x8010006F, which has a text, while 0x80100032 and 0x80100064
    // are gaps between known codes.
    for (std::uint32_t code : {0x80100070u, 0x80100032u, 0x80100064u, 0xFFFFFFFFu, 1u}) {
        EXPECT_EQ(SCardErrorText(code), "Unknown error code.") << std::hex << code;
    }
}

TEST(ErrorText, SendsCodesBelow0x80000000ToTheSystemTable) {
    EXPECT_EQ(ErrorText(0x80100069),
              "The smart card has been removed, so further communication is not possible.");
    EXPECT_EQ(ErrorText(0x80100070), "Unknown error code.");
    // The system's own words (strerror's on Linux, FormatMessage's on
    // Windows), ended by a full stop.
    for (const std::uint32_t code : {6u, 0u}) {
        std::string words = platform::SystemErrorMessage(code);
        ASSERT_FALSE(words.empty()) << code;
        if (words.back() != '.') {
            words += '.';
        }
        EXPECT_EQ(ErrorText(code), words);
    }
    EXPECT_NE(ErrorText(0), "OK");
    EXPECT_EQ(ErrorText(0x7FFFFFF0), "Unknown.");
    if (platform::SystemErrorMessage(5000).empty()) { // Linux has no error 5000
        EXPECT_EQ(ErrorText(5000), "Unknown.");
    }
}

TEST(StatusWordText, GivesTheStandardWordsForAStatusWord) {
    // Texts are compared to the last character, so the space that ends the 0x6900 text counts.
    const Row rows[] = {
        {0x6700, "Wrong length."},
        {0x6900, "Command not allowed. "},
        {0x6982, "Command not allowed. Security status not satisfied."},
        {0x6A82, "Wrong parameter. File not found."},
        {0x6A86, "Wrong parameters P1 or P2."},
        {0x6F00, "Unknown error."},
        {0x9000, "OK"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(StatusWordText(static_cast<std::uint16_t>(row.Code)), row.Text)
            << std::hex << row.Code;
    }
}

TEST(StatusWordText, BuildsTheTextFromSw1OutsideTheTable) {
    // Here the second byte supplies the number: 0x10 in 0x6110 is 16, 0x0D in 0x6C0D is 13, and
    // 0x20 in 0x9F20 is 32. After 0x63 it is a counter only if its upper half is C, so 0x63C2
    // gives 2 and 0x6312 gives none. Other first bytes, and 0x6285, fall through to the unknown
    // text.
    const Row cases[] = {
        {0x6110, "16 response bytes are still available."},
        {0x6100, "0 response bytes are still available."},
        {0x63C0, "State of non-volatile memory changed. Counter = 0"},
        {0x63C2, "State of non-volatile memory changed. Counter = 2"},
        {0x6312, "State of non-volatile memory changed."},
        {0x6401, "State of non-volatile memory unchanged."},
        {0x6C0D, "Wrong length Le: 13 expected."},
        {0x9001, "OK. 1 response byte(s) available"},
        {0x9F20, "OK. 32 response byte(s) available"},
        {0x9101, "DESFire specific error code: "},
        {0x6285, "Unknown error code."},
        {0x6E01, "Unknown error code."},
        {0x6000, "Unknown error code."},
        {0x0000, "Unknown error code."},
        {0xFFFF, "Unknown error code."},
    };
    for (const Row& row : cases) {
        EXPECT_EQ(StatusWordText(static_cast<std::uint16_t>(row.Code)), row.Text)
            << std::hex << row.Code;
    }
}
