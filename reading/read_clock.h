#pragma once

#include "card/card_dates.h"
#include "output/current_moment.h"

#include <functional>
#include <string>

// The date and time that a read is stamped with; tests set their own.
struct ReadClock {
    std::function<CalendarDate()> Today = CurrentDate;
    std::function<std::string()> Time = CurrentTimeText;
};
