#pragma once

#include "card/card_dates.h"
#include "card/reading_sequence.h"
#include "output/current_moment.h"

#include <functional>
#include <string>

// The date and time that a read is stamped with; tests set their own.
struct ReadClock {
    std::function<CalendarDate()> Today = CurrentDate;
    std::function<std::string()> Time = CurrentTimeText;
};

// How long a read waits before its data and before its photo (a quick read
// does not); tests make them short.
struct ReadWaits {
    int BeforeDataMs = kWaitBeforeDataMs;
    int BeforePhotoMs = kWaitBeforePhotoMs;
};
