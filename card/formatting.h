#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The citizen number grouped 1-4-5-2-1 by the separator of `cidStyle`:
// 0 none, 1 a blank, 2 "-".
std::string formatCID(std::string_view cid, int cidStyle);

// A card date text YYYYMMDD (Buddhist era) in date style 0 to 5, in the Thai
// calendar when `thaiCalendar` is set and the English one otherwise.
std::string formatDate(std::string_view cardDate, int dateStyle, bool thaiCalendar);

// The sex code (1 male, 2 female) in sex form 0 to 4.
std::string sexText(int sexCode, int sexForm);

// The name of the religion of a code "00" to "10".
std::string religionText(std::string_view religionCode);

// The value without its leading prefix: the alternative prefix when the value
// begins with it, else the main prefix when the value begins with that.
std::string stripPrefix(std::string_view value, std::string_view mainPrefix,
                        std::string_view alternativePrefix);
