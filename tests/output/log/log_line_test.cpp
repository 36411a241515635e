/*
 * Builds log lines from a sample card and compares them with exact text, for the fixed column
 * layout and for a template that lists its fields. Settings() supplies separator, styles and data
 * folder, and SampleCard() the card, which some tests change before the call. The folder helpers
 * are checked against the same photo path the lines carry, which ties the log's text to the place
 * of the photo.
 */
#include "output/log_line.h"
#include "output/log_paths.h"
#include "tests/support/sample_card.h"

#include <gtest/gtest.h>

namespace {

// The photo's path in the log: the data folder, then the system's separator
// ("\\" on Windows) before KORAVEN and before the file.
const std::string kPhotoPath =
    std::string("/srv/data") + char(std::filesystem::path::preferred_separator) + "KORAVEN" +
    char(std::filesystem::path::preferred_separator) + "1234567890123.jpg";

LogLineSettings Settings(std::string separator) {
    LogLineSettings settings;
    settings.Styles = OutputStyles{
        .CidStyle = 2, .DateStyle = 5, .thaiCalendar = false, .SexForm = 4, .DataType = 1};
    settings.Separator = std::move(separator);
    settings.DataFolder = "/srv/data";
    return settings;
}

// Empty values keep their place between commas. The 31st column is empty too, so the record ends
// in a comma after its 30th separator.
const std::string kRecord31 =
    "3 มีนาคม 2567,09:05,\"1-2345-67890-12-3\",นาย,สมชาย,ใจดี,Mr.,Somchai,Jaidee,"
    "15 เมษายน 2530,ชาย,พุทธ,29.9 ปี,37.10 ปี,5,หมู่ที่ 5,,,ถนนมิตรภาพ,ตำบลหนองบัว,"
    "อำเภอเมือง,จังหวัดขอนแก่น,15 มกราคม 2560,ตลอดชีพ,\"1234-56-78901234\","
    "อำเภอเมือง ขอนแก่น,\"1234-5-678901234567890\",c1,,ค3,";

// Counts separators without regard to quotes, so it fits only lines where no value holds the
// separator.
std::size_t Columns(const std::string& line, char separator) {
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), separator)) + 1;
}

TEST(BuildLogLine, WritesThe31ColumnsInTheThaiCalendarWithThreeQuotedNumbers) {
    const std::string line = buildLogLine(SampleCard(), Settings(","), false);
    EXPECT_EQ(line, kRecord31);
    EXPECT_EQ(Columns(line, ','), 31u);
}

TEST(BuildLogLine, PhotoReadingAddsTheFileNameAs32ndColumn) {
    EXPECT_EQ(buildLogLine(SampleCard(), Settings(","), true), kRecord31 + "," + kPhotoPath);
}

TEST(BuildLogLine, UsesTheChosenSeparator) {
    for (const char* separator : {";", "\t"}) {
        const std::string line = buildLogLine(SampleCard(), Settings(separator), true);
        EXPECT_EQ(Columns(line, separator[0]), 32u) << separator;
        EXPECT_TRUE(line.starts_with(std::string("3 มีนาคม 2567") + separator + "09:05"));
    }
}

TEST(BuildLogLine, MiddleNamesRunIntoTheSurnameColumns) {
    ThaiNationalID card = SampleCard();
    card.TMIDDLE = "กลาง";
    card.EMIDDLE = "Middle";
    const std::string line = buildLogLine(card, Settings(";"), false);
    // The middle name joins the surname without a blank, so the number of columns stays the same.
    EXPECT_NE(line.find(";สมชาย;กลางใจดี;Mr.;Somchai;MiddleJaidee;"), std::string::npos);
}

TEST(BuildLogLine, ACitizenNumberThatIsNot13DigitsNamesNoPhotoFile) {
    // A path, 12 digits, 14 digits, 12 digits and a letter, 13 Thai digits, and nothing: only 13
    // ASCII digits name a photo.
    for (const char* cid :
         {"../../etc/x", "123456789012", "12345678901234", "123456789012a", "๑๒๓๔๕๖๗๘๙๐๑๒๓", ""}) {
        ThaiNationalID card = SampleCard();
        card.CID = cid;
        const std::string line = buildLogLine(card, Settings(","), true);
        // Column 31 is empty, so a line without the photo column would also end in a comma; the
        // count of 32 below tells the two apart.
        EXPECT_TRUE(line.ends_with(",")) << cid;
        EXPECT_EQ(Columns(line, ','), 32u) << cid;
        EXPECT_FALSE(PhotoFileFor("/srv/data", cid)) << cid;
    }
}

// A spreadsheet reads such a value back as one column: between double quotes,
// its own quotes doubled.
TEST(BuildLogLine, AValueHoldingTheSeparatorAQuoteOrALineBreakIsQuoted) {
    ThaiNationalID card = SampleCard();
    card.TNAME = "สม,ชาย";
    card.ENAME = "Som\"chai\"";
    card.ADDRNO = "5\r\n6";
    card.CARDNO = "12\"34";
    const std::string comma = buildLogLine(card, Settings(","), false);
    EXPECT_NE(comma.find(",\"สม,ชาย\","), std::string::npos) << comma;
    EXPECT_NE(comma.find(",\"Som\"\"chai\"\"\","), std::string::npos) << comma;
    EXPECT_NE(comma.find(",\"5\r\n6\","), std::string::npos) << comma;
    EXPECT_NE(comma.find(",\"12\"\"34\","), std::string::npos) << comma;
    // Quoting follows the chosen separator: with a colon the time needs quotes and the comma in
    // the name does not.
    const std::string colon = buildLogLine(card, Settings(":"), false);
    EXPECT_TRUE(colon.starts_with("3 มีนาคม 2567:\"09:05\":")) << colon;
    EXPECT_NE(colon.find(":สม,ชาย:"), std::string::npos) << colon;
    EXPECT_EQ(buildTemplateLogLine("TIMESTAMP;TNAME;ENAME;", card, Settings(":")),
              "\"09:05\":สม,ชาย:\"Som\"\"chai\"\"\":");
}

// A folder typed with a blank at an end gets the record and the photo side
// by side, and the log names the photo where it is.
TEST(LogPaths, TheLogAndThePhotoShareOneTrimmedFolder) {
    EXPECT_EQ(LogFolderFor("  /srv/data  "), std::filesystem::path("/srv/data/KORAVEN"));
    EXPECT_EQ(LogFileIn(LogFolderFor("/srv/data")),
              std::filesystem::path("/srv/data/KORAVEN/Data.txt"));
    // This compares text, not paths, so the separators must match exactly as kPhotoPath spells
    // them.
    EXPECT_EQ(PhotoFileText(" /srv/data  ", "1234567890123"), kPhotoPath);
}

TEST(BuildTemplateLogLine, EachFieldKeyGivesItsTextAndOneSeparator) {
    // Keys match in either case. Of the nine pieces, the two tokens, the empty one and the unknown
    // NAME write nothing, not even a separator; the other five each end in one, even birth, which
    // has no semicolon after it.
    const std::string line = buildTemplateLogLine("cid;[TAB];TNAME;;NAME;[CRLF];sex;photo;birth",
                                                  SampleCard(), Settings("|"));
    EXPECT_EQ(line, "1-2345-67890-12-3|สมชาย|ชาย|" + kPhotoPath + "|15 April 1987|");
}

TEST(BuildTemplateLogLine, TokensOnlyOrNothingGiveTheEmptyRecord) {
    for (const char* text : {"", "[TAB];[CRLF];[UP];[DOWN];[LEFT];[RIGHT];", ";;", "[ENTER];"}) {
        EXPECT_EQ(buildTemplateLogLine(text, SampleCard(), Settings(",")), "") << text;
    }
    EXPECT_EQ(buildTemplateLogLine("CID;", SampleCard(), Settings(",")), "1-2345-67890-12-3,");
}

// PHOTO is a known key, so its empty value still gets a separator, unlike an unknown key.
TEST(BuildTemplateLogLine, PhotoIsEmptyForACitizenNumberThatIsNot13Digits) {
    ThaiNationalID card = SampleCard();
    card.CID = "../x";
    EXPECT_EQ(buildTemplateLogLine("PHOTO;TNAME;", card, Settings(",")), ",สมชาย,");
}

} // namespace
