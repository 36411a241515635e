#pragma once

#include "card/card_dates.h"
#include "card/card_record.h"

#include <array>
#include <string>

// What the main window's value labels show for a card record.
struct DisplayTextSet {
    std::string NID, TName, EName, Birth1, Birth2, Sex, Sex2, Rel, OAge, Age, Addr1, Addr2;
    std::string Issue, Issue2, Expire, Expire2, CardStat, CardNo, Org, Doc, Ver, Date, Time;
};

// The moment of a read and the user's inputs that go into the record.
struct ReadMoment {
    CalendarDate Today;
    std::string Time; // "hh:nn"
    AgeMode Ages = AgeMode::YearsAndMonths;
    std::array<std::string, 4> Custom;
};

// Sets the derived fields of a read: both ages, date and time stamps and the
// four custom texts.
void CompleteRecord(ThaiNationalID& record, const ReadMoment& moment);
// Recomputes the two ages with another age mode.
void RecomputeAges(ThaiNationalID& record, AgeMode mode, const CalendarDate& today);

// An age as shown: the age text and " ปี", or nothing when there is no age.
std::string AgeWithUnit(const std::string& age);
// The first address line: number, moo, trok and road when present, tambon.
std::string AddressLine1(const ThaiNationalID& record);

DisplayTextSet DisplayTexts(const ThaiNationalID& record, int cidStyle, int dateStyle,
                            const CalendarDate& today);
