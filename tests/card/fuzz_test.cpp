/*
 * Drives the decoders and formatters with random input and checks that the texts they give are
 * valid UTF-8. AnswerMaker produces the input from a fixed seed. The first test sends answers
 * through StoreField, computes the derived fields, and then passes the record's texts to the
 * formatters. The second uses dates made of digits to get deep into the date code, and the third
 * hands raw bytes straight to the formatters, where only getting through matters.
 */
#include "card/card_dates.h"
#include "card/field_decoding.h"
#include "card/field_text.h"
#include "card/formatting.h"
#include "card/hex_text.h"
#include "pcsc/hex.h"
#include "tests/support/card_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace std::chrono;

namespace {

// Lists the text fields by hand, so a field added to ThaiNationalID goes unchecked until it is
// added here. The pointers are valid only as long as the record lives.
std::vector<const std::string*> AllTexts(const ThaiNationalID& r) {
    return {&r.CID,       &r.TFULL,   &r.TPRE,    &r.TNAME,   &r.TMIDDLE,  &r.TLAST,
            &r.EFULL,     &r.EPRE,    &r.ENAME,   &r.EMIDDLE, &r.ELAST,    &r.BIRTH,
            &r.AGECARD,   &r.AGENOW,  &r.CARDNO,  &r.ADDRESS, &r.ADDRNO,   &r.ADDRMU,
            &r.ADDRTR,    &r.ADDRSOI, &r.ADDRRD,  &r.ADDRTB,  &r.ADDRAP,   &r.ADDRCW,
            &r.DOCREF,    &r.ORGREF,  &r.ISSUE,   &r.EXPIRY,  &r.RELIGION, &r.DATESTAMP,
            &r.TIMESTAMP, &r.CUSTOM1, &r.CUSTOM2, &r.CUSTOM3, &r.CUSTOM4};
}

// Random answers that lean towards what the decoders look at: delimiters,
// digits, blanks, NUL and Thai letters, with any byte now and then.
class AnswerMaker {
public:
    // A fixed seed makes a failure repeatable. The engine's numbers are set by the C++ standard,
    // but the distribution may turn them into other values with another standard library.
    explicit AnswerMaker(unsigned seed) : Random(seed) {}

    std::string RandomAnswer() {
        // Up to 260 bytes is more than the 209 of a whole names answer, so input that is too long
        // occurs as well as input that is too short.
        std::string answer(Pick(0, 260), '\0');
        for (char& c : answer) {
            c = RandomByte();
        }
        return answer;
    }

    // A well-formed names answer cut at a random length.
    std::string TruncatedNamesAnswer() {
        std::string answer =
            CardField("นาย#สมชาย##ใจดี", 100) + CardField("Mr.#Somchai##Jaidee", 100) + "253004151";
        // Pick includes its upper limit, so now and then the answer stays whole.
        answer.resize(Pick(0, static_cast<int>(answer.size())));
        return answer;
    }

    // The answer's hexadecimal text with a few characters spoiled.
    std::string DamagedHexText(const std::string& answer) {
        std::string text = BytesToHex(Bytes(answer.begin(), answer.end()));
        // The loop spoils up to three characters. The check for empty text keeps Pick from being
        // called with the range 0 to -1.
        for (int k = Pick(0, 3); k > 0 && !text.empty(); --k) {
            text[static_cast<std::size_t>(Pick(0, static_cast<int>(text.size()) - 1))] =
                RandomByte();
        }
        // About every second text is also cut, which can leave half a byte at its end.
        if (!text.empty() && Pick(0, 1) == 0) {
            text.resize(static_cast<std::size_t>(Pick(0, static_cast<int>(text.size()))));
        }
        return text;
    }

    // Both limits are included, and low must not exceed high, as the distribution requires.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(Random); }

private:
    char RandomByte() {
        static const char kFavourites[] = {'#', '/', ' ', '\0', '0', '1', '2', '9'};
        // Four equally likely sources; purely random bytes would seldom hit a delimiter and so
        // would hardly get past the first split.
        switch (Pick(0, 3)) {
        case 0:
            // The array has eight elements and no terminating NUL, so sizeof minus 1 is 7, its
            // last index.
            return kFavourites[Pick(0, sizeof kFavourites - 1)];
        case 1:
            return static_cast<char>(Pick('0', '9'));
        case 2:
            return static_cast<char>(Pick(0xA1, 0xFB));
        default:
            return static_cast<char>(Pick(0, 255));
        }
    }

    std::mt19937 Random;
};

// Must run after StoreField, because the ages are computed from BIRTH and ISSUE. With random
// answers these are often no dates, so AgeText also gets empty values here.
void FillDerivedFields(ThaiNationalID& record, AgeMode mode, const CalendarDate& today) {
    const auto birth = CardDateToDate(record.BIRTH);
    record.AGECARD = AgeText(birth, mode, CardDateToDate(record.ISSUE));
    record.AGENOW = AgeText(birth, mode, today);
    record.DATESTAMP = CardDateStamp(today);
}

// A failed ASSERT returns only from this function, so the caller has to look at HasFatalFailure
// itself.
void ExpectEveryOutputIsValidUtf8(const ThaiNationalID& record, AnswerMaker& maker,
                                  const CalendarDate& today) {
    for (const std::string* text : AllTexts(record)) {
        ASSERT_TRUE(IsValidUtf8(*text)) << *text;
    }
    for (int dataType = -1; dataType <= 3; ++dataType) {
        // The ranges go past the valid styles at both ends. Picks inside braces are evaluated from
        // left to right, which keeps the random sequence in a fixed order.
        const OutputStyles styles{maker.Pick(-1, 3), maker.Pick(-1, 7), maker.Pick(0, 1) == 1,
                                  maker.Pick(-1, 5), dataType};
        for (std::string_view key : kFieldKeys) {
            ASSERT_TRUE(IsValidUtf8(fieldText(record, key, styles))) << key;
        }
    }
    // Every text goes to every formatter whatever it means, so names are formatted as dates too.
    for (const std::string* text : AllTexts(record)) {
        // The style is picked once because it also chooses the calendar: even styles use the Thai
        // one.
        const int style = maker.Pick(-1, 7);
        ASSERT_TRUE(IsValidUtf8(formatDate(*text, style, style % 2 == 0)));
        ASSERT_TRUE(IsValidUtf8(formatCID(*text, maker.Pick(-1, 3))));
        ASSERT_TRUE(IsValidUtf8(religionText(*text)));
        ASSERT_TRUE(IsValidUtf8(stripPrefix(*text, "แขวง", "ตำบล")));
        ASSERT_TRUE(IsValidUtf8(CardStatusText(*text, today)));
    }
    ASSERT_TRUE(IsValidUtf8(sexText(record.SEX, maker.Pick(-1, 5))));
}

} // namespace

TEST(CardFuzz, RandomAndTruncatedAnswersThroughEveryIndexAndFormatter) {
    AnswerMaker maker(20240303);
    const CalendarDate today = 2024y / March / 3;
    for (int round = 0; round < 1500; ++round) {
        ThaiNationalID record;
        // The kind of answer does not depend on the index, so the bytes of a names answer also
        // arrive as an address or a date. The indices -1 and 7 are outside the valid range.
        for (int index = -1; index <= 7; ++index) {
            std::string answer;
            switch (maker.Pick(0, 2)) {
            case 0:
                answer = maker.RandomAnswer();
                break;
            case 1:
                answer = maker.TruncatedNamesAnswer();
                break;
            default:
                answer = HexTextToRaw(maker.DamagedHexText(maker.RandomAnswer()));
                break;
            }
            StoreField(record, index, answer);
        }
        FillDerivedFields(record, round % 2 == 0 ? AgeMode::RoundedUp : AgeMode::YearsAndMonths,
                          today);
        ExpectEveryOutputIsValidUtf8(record, maker, today);
        // Without this check, the remaining rounds would go on after a failure and bury the first
        // report.
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Dates made only of digits reach every branch of the date code: open days
// and months, impossible days, lifelong days and years below the era offset.
TEST(CardFuzz, DigitOnlyDatesNeverFailTheDateFunctions) {
    AnswerMaker maker(7);
    const CalendarDate today = 2024y / March / 3;
    for (int round = 0; round < 20000; ++round) {
        std::string date(8, '0');
        for (char& c : date) {
            c = static_cast<char>(maker.Pick('0', '9'));
        }
        // With free digits, only about 4 in 100 dates have a month from 1 to 12 and a day from 1
        // to 31. Fixing the first digit of the month and limiting that of the day raises this to
        // about 70 in 100.
        if (maker.Pick(0, 1) == 0) {
            date[4] = '0';
            date[6] = static_cast<char>(maker.Pick('0', '3'));
        }
        const auto calendarDate = CardDateToDate(date);
        if (calendarDate) {
            ASSERT_TRUE(calendarDate->ok()) << date;
            // Only the year is compared after the way there and back; a different month or day
            // would not fail here.
            ASSERT_EQ(CardDateStamp(*calendarDate).substr(0, 4), date.substr(0, 4)) << date;
        }
        ASSERT_TRUE(IsValidUtf8(CardStatusText(date, today)));
        ASSERT_TRUE(IsValidUtf8(AgeText(calendarDate, AgeMode::YearsAndMonths, today)));
        for (int style = -1; style <= 6; ++style) {
            ASSERT_TRUE(IsValidUtf8(formatDate(date, style, true))) << date;
            ASSERT_TRUE(IsValidUtf8(formatDate(date, style, false))) << date;
        }
    }
}

// Formatters handed bytes that are not UTF-8 at all (never the case for card
// record texts) must still stay inside their input.
TEST(CardFuzz, FormattersSurviveArbitraryBytes) {
    AnswerMaker maker(99);
    const CalendarDate today = 2024y / March / 3;
    for (int round = 0; round < 5000; ++round) {
        std::string text = maker.RandomAnswer();
        // Lengths up to 16 lie on both sides of the 8 digits of a date and the 13 of a citizen
        // number. Lengthening a short text fills it with NUL bytes.
        text.resize(static_cast<std::size_t>(maker.Pick(0, 16)));
        // The results are dropped, since arbitrary bytes have no expected text. A fault shows only
        // as a crash, an exception or a sanitizer report.
        formatCID(text, maker.Pick(-1, 3));
        formatDate(text, maker.Pick(-1, 7), maker.Pick(0, 1) == 1);
        religionText(text);
        stripPrefix(text, "หมู่ที่ ", "");
        CardStatusText(text, today);
        AgeText(CardDateToDate(text), AgeMode::RoundedUp, CardDateToDate(text));
    }
    SUCCEED();
}
