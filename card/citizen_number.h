#pragma once

#include <string_view>

// True for a citizen number of exactly 13 ASCII digits, the only kind that
// may name a file.
bool IsSafeCitizenNumber(std::string_view cid);

// True when the number is 13 ASCII digits whose last is the check digit of
// the first twelve: (11 - (sum of digit i times (14 - i), i = 1..12) mod 11)
// mod 10.
bool HasValidCheckDigit(std::string_view cid);
