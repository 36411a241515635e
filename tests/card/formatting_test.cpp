/*
 * Pins down the formatters for dates, citizen numbers, sex, religion and address prefixes through
 * tables of input, style and expected text. The functions are independent of each other and need
 * no record. Most of the rows probe limits: a style out of range falls back to a default form,
 * while a value that cannot be read gives an empty text. Card dates are eight digits, year, month
 * and day, with the year in the Buddhist era.
 */
#include "card/formatting.h"

#include <gtest/gtest.h>

// The English calendar subtracts 543 from the year, so 2530 becomes 1987, and styles 0 and 1 keep
// its last two digits. The Open columns belong to "25300000", where month and day are unknown and
// dashes take their place.
TEST(FormatDate, EveryStyleInBothCalendars) {
    const struct {
        int Style;
        const char* Thai;
        const char* English;
        const char* OpenThai;
        const char* OpenEnglish;
    } cases[] = {
        {0, "15/4/30", "15/4/87", "-/-/30", "-/-/87"},
        {1, "15-4-30", "15-4-87", " - -30", " - -87"},
        {2, "15/04/2530", "15/04/1987", "-/-/2530", "-/-/1987"},
        {3, "15-04-2530", "15-04-1987", " - -2530", " - -1987"},
        {4, "15 เม.ย. 2530", "15 Apr. 1987", "- - 2530", "- - 1987"},
        {5, "15 เมษายน 2530", "15 April 1987", "- - 2530", "- - 1987"},
        // Styles outside 0 to 5 format as style 2.
        {6, "15/04/2530", "15/04/1987", "-/-/2530", "-/-/1987"},
        {-1, "15/04/2530", "15/04/1987", "-/-/2530", "-/-/1987"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDate("25300415", c.Style, true), c.Thai) << c.Style;
        EXPECT_EQ(formatDate("25300415", c.Style, false), c.English) << c.Style;
        EXPECT_EQ(formatDate("25300000", c.Style, true), c.OpenThai) << c.Style;
        EXPECT_EQ(formatDate("25300000", c.Style, false), c.OpenEnglish) << c.Style;
    }
}

// Each of these dates has a day above 31, which marks a card without expiry. "25600032" also has
// month 00, so the lifelong check has to win over the one for open dates.
TEST(FormatDate, LifelongExpiryInEveryStyle) {
    for (int style = -1; style <= 6; ++style) {
        for (const char* expiry : {"25609999", "99999999", "25600032"}) {
            EXPECT_EQ(formatDate(expiry, style, true), "ตลอดชีพ") << style << " " << expiry;
            EXPECT_EQ(formatDate(expiry, style, false), "LIFELONG") << style << " " << expiry;
        }
    }
}

// Style 2 pads the month but not the day, so "25000101" gives "1/01/1957". Day 00 hides the month
// as well, whereas a month of 00 or 13 with a known day stays as a number, or becomes "-" in the
// styles with month names.
TEST(FormatDate, DaysMonthsAndYearsAtTheirEdges) {
    const struct {
        const char* Date;
        int Style;
        bool Thai;
        const char* Text;
    } cases[] = {
        // An open day hides a known month too.
        {"25300500", 2, true, "-/-/2530"},
        {"25000101", 0, false, "1/1/57"},
        {"25000101", 2, false, "1/01/1957"},
        {"25301205", 3, true, "5-12-2530"},
        {"25300505", 4, false, "5 May. 1987"},
        {"25301231", 5, true, "31 ธันวาคม 2530"},
        // An open month with a known day: numbers as they are, no month name.
        {"25300015", 0, true, "15/0/30"},
        {"25300015", 2, true, "15/00/2530"},
        {"25300015", 4, true, "15 - 2530"},
        {"25301315", 5, false, "15 - 1987"},
        {"25301315", 1, true, "15-13-30"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDate(c.Date, c.Style, c.Thai), c.Text) << c.Date << " " << c.Style;
    }
}

// A text that is not eight digits is no date and gives the empty text.
TEST(FormatDate, TextsThatAreNotDatesGiveNothing) {
    for (const char* text :
         {"", "2530041", "253004150", "2530a415", "2530041x", "ab300415", "เม.ย."}) {
        // "2530a415", "2530041x" and "ab300415" have the right length and fail only because of
        // their letters, so checking the length is not enough.
        for (int style = 0; style <= 5; ++style) {
            EXPECT_EQ(formatDate(text, style, true), "") << text;
            EXPECT_EQ(formatDate(text, style, false), "") << text;
        }
    }
}

// Separators follow characters 1, 5, 10 and 12. "12345" reaches two of these positions and still
// gets all four separators, which leaves three at its end: "1-2345---".
TEST(FormatCID, GroupsOneFourFiveTwoOne) {
    const struct {
        const char* Cid;
        int Style;
        const char* Text;
    } cases[] = {
        {"1234567890123", 0, "1234567890123"},
        {"1234567890123", 1, "1 2345 67890 12 3"},
        {"1234567890123", 2, "1-2345-67890-12-3"},
        // Styles outside 0 to 2 leave the number ungrouped.
        {"1234567890123", 3, "1234567890123"},
        {"1234567890123", -1, "1234567890123"},
        // A short number gets a separator at its end for each missing position.
        {"123456789012", 2, "1-2345-67890-12-"},
        {"12345", 2, "1-2345---"},
        {"1", 1, "1    "},
        {"", 2, "----"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatCID(c.Cid, c.Style), c.Text) << c.Cid << " " << c.Style;
    }
    // Positions count characters, never splitting one.
    EXPECT_EQ(formatCID("กขค", 2), "ก-ขค---");
}

// Form 0 writes the code digit as well, so a form out of range behaves like form 0.
TEST(SexText, EveryFormAndCode) {
    const struct {
        int Form;
        const char* Male;
        const char* Female;
    } cases[] = {
        {0, "1", "2"},
        {1, "M", "F"},
        {2, "ช", "ญ"},
        {3, "Male", "Female"},
        {4, "ชาย", "หญิง"},
        // Forms outside 0 to 4 write the code digit.
        {5, "1", "2"},
        {-1, "1", "2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sexText(1, c.Form), c.Male) << c.Form;
        EXPECT_EQ(sexText(2, c.Form), c.Female) << c.Form;
        // A code other than 1 or 2 has no text.
        EXPECT_EQ(sexText(0, c.Form), "") << c.Form;
        // An unknown code stays empty even in the forms that write the digit: code 3 does not come
        // out as "3".
        EXPECT_EQ(sexText(3, c.Form), "") << c.Form;
    }
}

TEST(ReligionText, EveryCodeAndCodesOutOfRange) {
    // The position in this list is the religion code, so the order matters.
    const char* names[] = {"ไม่นับถือศาสนา", "พุทธ", "อิสลาม",      "คริสต์", "พราหมณ์-ฮินดู", "ซิกข์",
                           "ยิว",          "เชน", "โซโรอัสเตอร์", "บาไฮ", "ไม่ระบุ"};
    for (int code = 0; code <= 10; ++code) {
        // Builds the two digits found on the card: 7 becomes "07", while 10 stays as it is.
        const std::string text = (code < 10 ? "0" : "") + std::to_string(code);
        EXPECT_EQ(religionText(text), names[code]) << text;
    }
    EXPECT_EQ(religionText("1"), "พุทธ");
    // One or two digits up to 10 are accepted. "001" has the value 1 but three digits, and " 1"
    // has a blank, so both give nothing.
    for (const char* code : {"11", "99", "", "-1", "0a", " 1", "001"}) {
        EXPECT_EQ(religionText(code), "") << code;
    }
}

// Either of the two prefixes may match, and an empty alternative means there is none. The cut
// happens only at the start: "เมืองอำเภอ" ends with a prefix and stays whole. A value that is
// nothing but its prefix becomes empty.
TEST(StripPrefix, CutsOnlyAPrefixThatIsThere) {
    const struct {
        const char* Value;
        // "หมู่ที่ " includes its blank, so that "5" is left without one in front.
        const char* main;
        const char* Alternative;
        const char* Text;
    } cases[] = {
        {"ตำบลหนองบัว", "แขวง", "ตำบล", "หนองบัว"},
        {"แขวงสีลม", "แขวง", "ตำบล", "สีลม"},
        {"อำเภอเมือง", "เขต", "อำเภอ", "เมือง"},
        {"เขตบางรัก", "เขต", "อำเภอ", "บางรัก"},
        {"หมู่ที่ 5", "หมู่ที่ ", "", "5"},
        {"ถนนมิตรภาพ", "ถนน", "", "มิตรภาพ"},
        {"ตรอกวัด", "ตรอก", "", "วัด"},
        {"ซอยสุขใจ", "ซอย", "", "สุขใจ"},
        {"จังหวัดขอนแก่น", "จังหวัด", "", "ขอนแก่น"},
        // Values without their prefix stay whole.
        {"กรุงเทพมหานคร", "จังหวัด", "", "กรุงเทพมหานคร"},
        {"5", "หมู่ที่ ", "", "5"},
        {"เมืองอำเภอ", "เขต", "อำเภอ", "เมืองอำเภอ"},
        {"", "ถนน", "", ""},
        {"ถนน", "ถนน", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stripPrefix(c.Value, c.main, c.Alternative), c.Text) << c.Value;
    }
}
