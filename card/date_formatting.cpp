#include <array>

#include "card/formatting.h"
#include "card/text_tools.h"

namespace {

using MonthNames = std::array<std::string_view, 12>;

constexpr MonthNames kThaiMonthAbbreviations = {
    "ม.ค.", "ก.พ.", "มี.ค.", "เม.ย.", "พ.ค.", "มิ.ย.", "ก.ค.", "ส.ค.", "ก.ย.", "ต.ค.", "พ.ย.", "ธ.ค.",
};
constexpr MonthNames kThaiMonthNames = {
    "มกราคม",  "กุมภาพันธ์", "มีนาคม",  "เมษายน", "พฤษภาคม",  "มิถุนายน",
    "กรกฎาคม", "สิงหาคม",  "กันยายน", "ตุลาคม",  "พฤศจิกายน", "ธันวาคม",
};
constexpr MonthNames kEnglishMonthAbbreviations = {
    "Jan.", "Feb.", "Mar.", "Apr.", "May.", "Jun.", "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec.",
};
constexpr MonthNames kEnglishMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};

constexpr int kBuddhistEraOffset = 543;
constexpr int kDefaultDateStyle = 2;

struct DateStyle {
    std::string_view Separator;
    std::string_view MissingMarker; // for an open day, and a month without a name
    bool ShortYear;
    bool PaddedMonth;
    const MonthNames* ThaiMonths;
    const MonthNames* EnglishMonths;
};

constexpr std::array<DateStyle, 6> kDateStyles = {{
    {"/", "-", true, false, nullptr, nullptr},
    {"-", " ", true, false, nullptr, nullptr},
    {"/", "-", false, true, nullptr, nullptr},
    {"-", " ", false, true, nullptr, nullptr},
    {" ", "-", false, false, &kThaiMonthAbbreviations, &kEnglishMonthAbbreviations},
    {" ", "-", false, false, &kThaiMonthNames, &kEnglishMonthNames},
}};

const DateStyle& StyleOrDefault(int dateStyle) {
    const bool known = dateStyle >= 0 && dateStyle < static_cast<int>(kDateStyles.size());
    return kDateStyles[static_cast<std::size_t>(known ? dateStyle : kDefaultDateStyle)];
}

// Thai: the four year digits as stored; English: the Christian year.
std::string YearText(std::string_view storedYear, int year, bool thaiCalendar) {
    return thaiCalendar ? std::string(storedYear) : std::to_string(year - kBuddhistEraOffset);
}

// The last two characters, which are the third and fourth of a four-digit year.
std::string ShortYear(const std::string& yearText) {
    return yearText.size() <= 2 ? yearText : yearText.substr(yearText.size() - 2);
}

// A month outside 1 to 12 has no name and is written as the style's marker.
std::string MonthText(const DateStyle& style, std::string_view storedMonth, int month,
                      bool thaiCalendar) {
    const MonthNames* names = thaiCalendar ? style.ThaiMonths : style.EnglishMonths;
    if (names == nullptr) {
        return style.PaddedMonth ? std::string(storedMonth) : std::to_string(month);
    }
    if (month < 1 || month > 12) {
        return std::string(style.MissingMarker);
    }
    return std::string((*names)[static_cast<std::size_t>(month - 1)]);
}

} // namespace

// A text that is not eight digits cannot be read as a date and gives the empty
// text; only the day needs to be digits to recognise a lifelong expiry.
std::string formatDate(std::string_view cardDate, int dateStyle, bool thaiCalendar) {
    if (cardDate.size() != 8) {
        return {};
    }
    const auto day = ParseDigits(cardDate.substr(6, 2));
    if (!day) {
        return {};
    }
    if (*day > 31) {
        return thaiCalendar ? "ตลอดชีพ" : "LIFELONG";
    }
    const auto year = ParseDigits(cardDate.substr(0, 4));
    const auto month = ParseDigits(cardDate.substr(4, 2));
    if (!year || !month) {
        return {};
    }
    const DateStyle& style = StyleOrDefault(dateStyle);
    std::string yearText = YearText(cardDate.substr(0, 4), *year, thaiCalendar);
    if (style.ShortYear) {
        yearText = ShortYear(yearText);
    }
    std::string dayText(style.MissingMarker);
    std::string monthText(style.MissingMarker);
    if (*day != 0) {
        dayText = std::to_string(*day);
        monthText = MonthText(style, cardDate.substr(4, 2), *month, thaiCalendar);
    }
    std::string text = dayText;
    text += style.Separator;
    text += monthText;
    text += style.Separator;
    text += yearText;
    return text;
}
