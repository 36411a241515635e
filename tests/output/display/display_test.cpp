// What the window shows of a read and what the report's variables answer.

#include "output/report_values.h"
#include "output/result_display.h"
#include "tests/support/sample_card.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

// The ages and the date stamp depend on the day of reading, so the tests pass this fixed day and
// give the same texts whenever they run.
const CalendarDate kToday{year(2026), month(12), day(15)};

ThaiNationalID Malee() {
    return CardFileRecord("malee");
}

} // namespace

TEST(DisplayTexts, ShowAReadInBothCalendarsWithItsDerivedValues) {
    ThaiNationalID card = Malee();
    // Thai years run 543 ahead, so 15 December 2026 is stamped as 2026 + 543 = 2569, "25691215".
    // The time is taken over as given.
    ReadMoment moment{kToday, "09:05", AgeMode::YearsAndMonths, {"a", "", "", "ง"}};
    CompleteRecord(card, moment);
    EXPECT_EQ(card.DATESTAMP, "25691215");
    EXPECT_EQ(card.TIMESTAMP, "09:05");
    EXPECT_EQ(card.CUSTOM1, "a");
    EXPECT_EQ(card.CUSTOM4, "ง");
    EXPECT_FALSE(card.AGENOW.empty()) << "an open birth day still gives an age";

    // CompleteRecord must run first: DisplayTexts builds Age from the AGENOW that it stored in the
    // card.
    const DisplayTextSet texts = DisplayTexts(card, 0, 2, kToday);
    EXPECT_EQ(texts.Expire, "ตลอดชีพ");
    EXPECT_EQ(texts.Expire2, "LIFELONG");
    EXPECT_EQ(texts.CardStat, "ประเภทบัตรตลอดชีพ");
    EXPECT_EQ(texts.Sex, "หญิง");
    EXPECT_EQ(texts.Sex2, "Female");
    EXPECT_EQ(texts.Addr1, "12/3 ตรอกโรงภาษี ถนนสีลม แขวงสีลม") << "no soi";
    EXPECT_EQ(texts.Addr2, "เขตบางรัก กรุงเทพมหานคร");
    EXPECT_EQ(texts.Age, card.AGENOW + " ปี");
    EXPECT_NE(texts.Birth1, texts.Birth2) << "Thai and English calendars";
}

TEST(DisplayTexts, ARoundedUpAgeModeChangesBothAges) {
    ThaiNationalID card = Malee();
    card.BIRTH = "25300615";
    card.ISSUE = "25630615";
    // From 15 June 1987 to 15 June 2020 is 12054 days with the nine leap days. Divided by 365.2
    // this is about 33.007, so the rounded-up mode gives 34 where the calendar count gives 33
    // years and 0 months.
    RecomputeAges(card, AgeMode::YearsAndMonths, kToday);
    EXPECT_EQ(card.AGECARD, "33.0");
    RecomputeAges(card, AgeMode::RoundedUp, kToday);
    EXPECT_EQ(card.AGECARD, "34") << "years of 365.2 days leave a fraction to round up";
    EXPECT_EQ(AgeWithUnit(""), "") << "no unit without an age";
}

TEST(ReportVariableValue, AnswersEveryVariableFromTheRecordAndTheStyles) {
    ThaiNationalID card = Malee();
    // The ages are set by hand before the sources are built, so the rows below can expect exact
    // texts.
    card.AGECARD = "67.0";
    card.AGENOW = "74.10";
    // The two sources share one card and differ in the second, fourth and last values. The rows
    // show the effect: the citizen number grouped or plain, the expiry in English or Thai.
    const ReportSources english{card, 1, 2, false, "สำเนา"};
    const ReportSources thai{card, 0, 2, true, ""};
    const struct {
        const char* Name;
        const ReportSources& Sources;
        const char* Value;
    } cases[] = {
        {"MyCID", english, "3 1005 00456 78 3"},
        {"MyCID", thai, "3100500456783"},
        {"MyBar", english, "3100500456783"},
        {"MyFullName", english, "นาง มาลี ศรีสุข"},
        {"MySEX", english, "หญิง"},
        {"MyEXPIRY", english, "LIFELONG"},
        {"MyEXPIRY", thai, "ตลอดชีพ"},
        {"MyOAGE", english, "67.0 ปี"},
        {"MyAGE", english, "74.10 ปี"},
        {"MyREL", english, "พุทธ"},
        {"MyMOO", english, ""},
        {"MyTB", english, "แขวงสีลม"},
        {"MyTR", english, "ตรอกโรงภาษี"},
        {"MySOI", english, "ซอยสีลม 9"},
        {"MyRD", english, "ถนนสีลม"},
        {"MyADDR", english, "12/3 ตรอกโรงภาษี ถนนสีลม แขวงสีลม เขตบางรัก กรุงเทพมหานคร"},
        {"MyREF", english, "1005-0-303000098765432"},
        {"MyREM", english, "สำเนา"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReportVariableValue(c.Name, c.Sources).value_or("<none>"), c.Value) << c.Name;
    }
    EXPECT_NE(ReportVariableValue("MyISSUE", english), ReportVariableValue("MyISSUE", thai));
    // Names match by exact case, and an unknown name gives no value rather than an empty text.
    for (const char* unanswered : {"mycid", "MyCid", "MyAddr", ""}) {
        EXPECT_FALSE(ReportVariableValue(unanswered, english)) << unanswered;
    }
}
