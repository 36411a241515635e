/*
 * Converts eight-digit Buddhist-era dates to calendar dates and ISO text and back, and derives
 * ages and the card status. SplitCardDate only separates the numbers; CardDateToDate adds the
 * range checks, and CardStatusText and CardDateToIso rely on it to refuse impossible dates. The
 * current day is always passed in by the caller, so the results depend on the arguments alone.
 */
#include "card/card_dates.h"

#include <algorithm>
#include <cstdio>

#include "card/text_tools.h"

namespace {

constexpr int kBuddhistEraOffset = 543;

struct CardDateParts {
    int Year;
    int Month;
    int Day;
};

std::optional<CardDateParts> SplitCardDate(std::string_view cardDate) {
    if (cardDate.size() != 8) {
        return std::nullopt;
    }
    const auto year = ParseDigits(cardDate.substr(0, 4));
    const auto month = ParseDigits(cardDate.substr(4, 2));
    const auto day = ParseDigits(cardDate.substr(6, 2));
    if (!year || !month || !day) {
        return std::nullopt;
    }
    return CardDateParts{*year, *month, *day};
}

// Halves go to the even neighbour.
long long DivideRoundingHalfToEven(long long numerator, long long denominator) {
    const long long quotient = numerator / denominator;
    // Comparing twice the remainder with the denominator finds the half without leaving integers:
    // 5/2 stays at 2, 7/2 goes up to 4. This holds for a numerator that is not negative, which
    // AgeText ensures by refusing negative day counts.
    const long long twiceRemainder = 2 * (numerator % denominator);
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0)) {
        return quotient + 1;
    }
    return quotient;
}

} // namespace

std::optional<CalendarDate> CardDateToDate(std::string_view cardDate) {
    const auto parts = SplitCardDate(cardDate);
    if (!parts || parts->Year <= kBuddhistEraOffset) {
        return std::nullopt;
    }
    // Raising 0 to 1 makes an open month or day the first: "25300000" becomes 1 January 1987.
    const CalendarDate date{std::chrono::year{parts->Year - kBuddhistEraOffset},
                            std::chrono::month{static_cast<unsigned>(std::max(parts->Month, 1))},
                            std::chrono::day{static_cast<unsigned>(std::max(parts->Day, 1))}};
    // The parts are combined unchecked above; this is what refuses month 13 or 30 February.
    if (!date.ok()) {
        return std::nullopt;
    }
    return date;
}

// Worked in tenths of a day so that 365.2 is exact: a birthday that falls on a
// whole number of such years gives that number, with no floating-point
// residue to add a month or a year.
std::string AgeText(const std::optional<CalendarDate>& birth, AgeMode mode,
                    const std::optional<CalendarDate>& reference) {
    if (!birth || !reference) {
        return {};
    }
    const long long days =
        (std::chrono::sys_days{*reference} - std::chrono::sys_days{*birth}).count();
    if (days < 0) {
        return {};
    }
    constexpr long long kTenthsPerYear = 3652;
    const long long tenths = days * 10;
    // For 11000 days, 110000 tenths give 30 years and a remainder of 440. RoundedUp then gives
    // "31"; otherwise 440 * 12 / 3652 rounds to 1 month and the text is "30.1".
    const long long years = tenths / kTenthsPerYear;
    const long long fraction = tenths % kTenthsPerYear;
    if (mode == AgeMode::RoundedUp) {
        return std::to_string(years + (fraction > 0 ? 1 : 0));
    }
    const long long months = DivideRoundingHalfToEven(fraction * 12, kTenthsPerYear);
    return std::to_string(years) + "." + std::to_string(months);
}

// An expiry that is neither lifelong nor a real date gives the unknown status.
std::string CardStatusText(std::string_view expiry, const CalendarDate& today) {
    // Must come before the conversion: day 99 is no calendar day, so a lifelong card would
    // otherwise get the unknown status.
    if (expiry.size() >= 8 && expiry.substr(6, 2) == "99") {
        return std::string(kCardValidForLife);
    }
    const auto expiryDate = CardDateToDate(expiry);
    if (!expiryDate) {
        return std::string(kCardStatusUnknown);
    }
    // The comparison is strict, so a card already counts as expired on its expiry day.
    return std::string(std::chrono::sys_days{today} < std::chrono::sys_days{*expiryDate}
                           ? kCardValid
                           : kCardExpired);
}

std::string CardDateToIso(std::string_view cardDate) {
    const auto parts = SplitCardDate(cardDate);
    // CardDateToDate reads month 00 as January and would accept "25300015"; a day without a month
    // is therefore refused here.
    if (!parts || !CardDateToDate(cardDate) || (parts->Month == 0 && parts->Day != 0)) {
        return {};
    }
    char text[32];
    const int year = parts->Year - kBuddhistEraOffset;
    if (parts->Month == 0) {
        std::snprintf(text, sizeof text, "%.4d", year);
    } else if (parts->Day == 0) {
        std::snprintf(text, sizeof text, "%.4d-%.2d", year, parts->Month);
    } else {
        std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", year, parts->Month, parts->Day);
    }
    return text;
}

std::string CardDateStamp(const CalendarDate& date) {
    // The reverse of CardDateToDate for a full date: 15 April 1987 gives "25300415".
    char text[32];
    std::snprintf(text, sizeof text, "%.4d%.2d%.2d",
                  static_cast<int>(date.year()) + kBuddhistEraOffset,
                  static_cast<int>(static_cast<unsigned>(date.month())),
                  static_cast<int>(static_cast<unsigned>(date.day())));
    return text;
}
