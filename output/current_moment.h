#pragma once

#include "card/card_dates.h"

#include <string>

// Today's date on this computer's clock.
CalendarDate CurrentDate();
// The time now as a read stamps it: "hh:mm".
std::string CurrentTimeText();
