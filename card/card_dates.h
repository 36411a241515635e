#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

using CalendarDate = std::chrono::year_month_day;

enum class AgeMode {
    YearsAndMonths, // "30.6": whole years, ".", months
    RoundedUp,      // "31": whole years, plus one for any fraction
};

// The day of a card date text YYYYMMDD (Buddhist era); an open month or day
// ("00") counts as the first. Nothing for a text that is not eight digits, a
// month above 12, a day beyond its month or a year of 543 or less.
std::optional<CalendarDate> CardDateToDate(std::string_view cardDate);

// The age on `reference` of someone born on `birth`, counting years of 365.2
// days, without unit. Empty when a date is missing or the birth comes after
// the reference.
std::string AgeText(const std::optional<CalendarDate>& birth, AgeMode mode,
                    const std::optional<CalendarDate>& reference);

inline constexpr std::string_view kCardValidForLife = "ประเภทบัตรตลอดชีพ";
inline constexpr std::string_view kCardValid = "บัตรปกติ";
inline constexpr std::string_view kCardExpired = "บัตรหมดอายุ";
inline constexpr std::string_view kCardStatusUnknown = "ไม่ทราบสถานะบัตร";

// The card's status on `today` for its expiry date text.
std::string CardStatusText(std::string_view expiry, const CalendarDate& today);

// The card date text as an ISO 8601 date of the Gregorian calendar: "1987-04-15";
// an open day gives "1987-04", an open month too "1987". Empty for no date (a
// card valid for life) and for a text that is not a date.
std::string CardDateToIso(std::string_view cardDate);

// The card date text YYYYMMDD (Buddhist era) of a day.
std::string CardDateStamp(const CalendarDate& date);
