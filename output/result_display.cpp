/*
 * Fills the computed fields of a card record and turns the record into the texts that the window
 * shows. CompleteRecord comes first after a read, since DisplayTexts takes the ages and stamps
 * from the record and does not compute them. When just the age mode changes, RecomputeAges
 * followed by DisplayTexts is enough.
 */
#include "output/result_display.h"

#include "card/formatting.h"

namespace {

// The blank belongs to the part, so a missing part leaves no double blank behind.
std::string WithBlank(const std::string& part) {
    return part.empty() ? "" : part + " ";
}

} // namespace

void RecomputeAges(ThaiNationalID& record, AgeMode mode, const CalendarDate& today) {
    // BIRTH and ISSUE must be filled in before this runs. AGECARD counts up to the day of issue
    // and so stays the same from day to day; AGENOW counts up to today.
    const auto birth = CardDateToDate(record.BIRTH);
    record.AGECARD = AgeText(birth, mode, CardDateToDate(record.ISSUE));
    record.AGENOW = AgeText(birth, mode, today);
}

void CompleteRecord(ThaiNationalID& record, const ReadMoment& moment) {
    RecomputeAges(record, moment.Ages, moment.Today);
    record.DATESTAMP = CardDateStamp(moment.Today);
    record.TIMESTAMP = moment.Time;
    record.CUSTOM1 = moment.Custom[0];
    record.CUSTOM2 = moment.Custom[1];
    record.CUSTOM3 = moment.Custom[2];
    record.CUSTOM4 = moment.Custom[3];
}

// An age that cannot be computed (a date that is no date) shows nothing
// rather than a unit without a number.
std::string AgeWithUnit(const std::string& age) {
    return age.empty() ? "" : age + " ปี";
}

std::string AddressLine1(const ThaiNationalID& record) {
    // Number "12", no moo, no trok, road "R" and tambon "T" give "12 R T".
    return record.ADDRNO + " " + WithBlank(record.ADDRMU) + WithBlank(record.ADDRTR) +
           WithBlank(record.ADDRRD) + record.ADDRTB;
}

DisplayTextSet DisplayTexts(const ThaiNationalID& record, int cidStyle, int dateStyle,
                            const CalendarDate& today) {
    DisplayTextSet texts;
    const bool male = record.SEX == 1;
    texts.NID = formatCID(record.CID, cidStyle);
    texts.TName = record.TFULL;
    texts.EName = record.EFULL;
    // The last argument picks the calendar: true for the Thai one, false for the other, so the
    // paired fields show one date in both.
    texts.Birth1 = formatDate(record.BIRTH, dateStyle, true);
    texts.Birth2 = formatDate(record.BIRTH, dateStyle, false);
    texts.Sex = male ? "ชาย" : "หญิง";
    texts.Sex2 = male ? "Male" : "Female";
    texts.Rel = religionText(record.RELIGION);
    texts.OAge = AgeWithUnit(record.AGECARD);
    texts.Age = AgeWithUnit(record.AGENOW);
    texts.Addr1 = AddressLine1(record);
    texts.Addr2 = record.ADDRAP + " " + record.ADDRCW;
    texts.Issue = formatDate(record.ISSUE, dateStyle, true);
    texts.Issue2 = formatDate(record.ISSUE, dateStyle, false);
    texts.Expire = formatDate(record.EXPIRY, dateStyle, true);
    texts.Expire2 = formatDate(record.EXPIRY, dateStyle, false);
    // The card status is the one text here that depends on today; the ages are as old as the last
    // RecomputeAges.
    texts.CardStat = CardStatusText(record.EXPIRY, today);
    texts.CardNo = record.CARDNO;
    texts.Org = record.ORGREF;
    texts.Doc = record.DOCREF;
    texts.Ver = std::to_string(record.VER);
    texts.Date = formatDate(record.DATESTAMP, dateStyle, true);
    texts.Time = record.TIMESTAMP;
    return texts;
}
