/*
 * Checks how the eight-digit Buddhist-era dates of a card become calendar dates, ages, a validity
 * status and ISO text, and how a date is written back as eight digits. CardDateToDate does the
 * first step, and its empty result for a text that is no date goes straight into AgeText, which
 * then gives an empty age. The reference date or today is passed in, so the results do not depend
 * on the clock.
 */
#include "card/card_dates.h"

#include <gtest/gtest.h>

using namespace std::chrono;

// The year is 543 ahead: 2530 is 1987. A month or day of 00 becomes 1, each on its own, so
// "25300015" is 15 January. "05440101" gives year 1, the earliest year accepted here.
TEST(CardDateToDate, ReadsBuddhistEraDatesAndOpensToTheFirst) {
    const struct {
        const char* Text;
        CalendarDate Date;
    } cases[] = {
        {"25300415", 1987y / April / 15},    {"25300000", 1987y / January / 1},
        {"25300500", 1987y / May / 1},       {"25300015", 1987y / January / 15},
        {"25430229", 2000y / February / 29}, {"05440101", 1y / January / 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CardDateToDate(c.Text), c.Date) << c.Text;
    }
}

TEST(CardDateToDate, GivesNothingForTextsThatAreNotDates) {
    // Besides wrong lengths and characters, this covers days the calendar lacks: 2544 is 2001, no
    // leap year, so 29 February fails, and 0543 would be year 0.
    for (const char* text : {"", "2530041", "253004151", "2530a415", " 2530415", "25301315",
                             "25300231", "25440229", "05430101", "25309999", "99999999"}) {
        EXPECT_FALSE(CardDateToDate(text).has_value()) << text;
    }
}

TEST(AgeText, CountsYearsOf365Point2DaysInBothModes) {
    // From 15 June 1990 to 14 June 2020 are 10957 days, and 10957 / 365.2 is just over 30: "30.0",
    // rounded up 31, a day before the birthday. The number after the point is months, rounded to
    // the nearest and not carried into the years: 354 days are 0.97 years or 11.6 months, hence
    // "0.12".
    const struct {
        const char* Birth;
        const char* Reference;
        const char* YearsAndMonths;
        const char* RoundedUp;
    } cases[] = {
        {"25330615", "25630615", "30.0", "31"},
        {"25330615", "25630614", "30.0", "31"},
        {"25430101", "25431220", "0.12", "1"},
        {"25300000", "25300101", "0.0", "0"},
        {"25300000", "25600701", "30.6", "31"},
        {"25300101", "25600701", "30.6", "31"},
        {"25330615", "25330615", "0.0", "0"},
        // 1826 days are exactly five years of 365.2 days.
        {"25430101", "25471231", "5.0", "5"},
    };
    for (const auto& c : cases) {
        const auto birth = CardDateToDate(c.Birth);
        const auto reference = CardDateToDate(c.Reference);
        EXPECT_EQ(AgeText(birth, AgeMode::YearsAndMonths, reference), c.YearsAndMonths)
            << c.Birth << " " << c.Reference;
        EXPECT_EQ(AgeText(birth, AgeMode::RoundedUp, reference), c.RoundedUp)
            << c.Birth << " " << c.Reference;
    }
}

// No age can be given for a date that is not one, nor for a birth that comes
// after the reference date.
TEST(AgeText, IsEmptyWithoutTwoDatesInOrder) {
    const auto birth = CardDateToDate("25330615");
    for (AgeMode mode : {AgeMode::YearsAndMonths, AgeMode::RoundedUp}) {
        EXPECT_EQ(AgeText(std::nullopt, mode, birth), "");
        EXPECT_EQ(AgeText(birth, mode, std::nullopt), "");
        // One day before the birth gives nothing, while the birth day itself is still an age,
        // "0.0" in the table above.
        EXPECT_EQ(AgeText(birth, mode, CardDateToDate("25330614")), "");
    }
}

TEST(CardStatusText, ExpiresOnTheExpiryDay) {
    const struct {
        CalendarDate Today;
        std::string_view Status;
    } cases[] = {
        {2026y / March / 9, kCardValid},
        {2026y / March / 10, kCardExpired},
        {2026y / March / 11, kCardExpired},
        {2019y / January / 1, kCardValid},
    };
    for (const auto& c : cases) {
        // "25690310" is 10 March 2026: the card is valid through the 9th and expired from the 10th
        // on.
        EXPECT_EQ(CardStatusText("25690310", c.Today), c.Status);
    }
}

TEST(CardStatusText, LifelongAndUnknownExpiries) {
    const CalendarDate today = 2024y / March / 3;
    EXPECT_EQ(CardStatusText("99999999", today), kCardValidForLife);
    // December 2017 is long past on this day, yet the card counts as lifelong. Its day 99 is no
    // date, so this text must be recognised before it is parsed; "25690098" below shows that other
    // impossible days do not get the same treatment.
    EXPECT_EQ(CardStatusText("25601299", today), kCardValidForLife);
    for (const char* expiry : {"", "2569", "25690231", "2569a310", "25691350", "25690098"}) {
        EXPECT_EQ(CardStatusText(expiry, today), kCardStatusUnknown) << expiry;
    }
}

TEST(CardDateStamp, WritesTheBuddhistEraDateWithLeadingZeros) {
    EXPECT_EQ(CardDateStamp(2024y / March / 3), "25670303");
    EXPECT_EQ(CardDateStamp(1999y / December / 31), "25421231");
    EXPECT_EQ(CardDateToDate(CardDateStamp(2024y / February / 29)), 2024y / February / 29);
}

// Unlike CardDateToDate, an open part is left out instead of becoming 1: "25300400" gives
// "1987-04". An open month with a known day cannot be written that way, so "25300015" gives
// nothing here although it is a date there.
TEST(CardDateToIso, KeepsOpenPartsOpenAndGivesNothingForNoDate) {
    const struct {
        const char* stored;
        const char* iso;
    } cases[] = {
        {"25300415", "1987-04-15"}, {"25300400", "1987-04"}, {"25300000", "1987"},
        {"25430229", "2000-02-29"}, {"99999999", ""},        {"25601299", ""},
        {"25300015", ""},           {"25301301", ""},        {"2530041", ""},
        {"2530-4-1", ""},           {"05430101", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CardDateToIso(c.stored), c.iso) << c.stored;
    }
}
