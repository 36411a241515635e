#pragma once

#include <array>
#include <string>
#include <string_view>

#include "card/card_record.h"

// The output styles chosen in the options dialog, as the formatters take them.
struct OutputStyles {
    int CidStyle = 0;          // CIDSTYLE 0 to 2
    int DateStyle = 0;         // DATESTYLE 0 to 5
    bool thaiCalendar = false; // YEARSTYLE 1
    int SexForm = 0;           // SEXFORM 0 to 4
    int DataType = 0;          // DATATYPE 0 raw, 1 formatted, 2 formatted with prefixes cut
};

// The 38 Fill Form field keys in the designer's order.
inline constexpr std::array<std::string_view, 38> kFieldKeys = {
    "VER",       "CID",     "TFULL",   "TPRE",    "TNAME",    "TMIDDLE", "TLAST",  "EFULL",
    "EPRE",      "ENAME",   "EMIDDLE", "ELAST",   "BIRTH",    "SEX",     "CARDNO", "ADDRESS",
    "ADDRNO",    "ADDRMU",  "ADDRTR",  "ADDRSOI", "ADDRRD",   "ADDRTB",  "ADDRAP", "ADDRCW",
    "DOCREF",    "ORGREF",  "ISSUE",   "EXPIRY",  "RELIGION", "AGECARD", "AGENOW", "DATESTAMP",
    "TIMESTAMP", "CUSTOM1", "CUSTOM2", "CUSTOM3", "CUSTOM4",  "PHOTO",
};

// The text that a field key (upper case, as listed above) gives for the card
// under the styles' data type. PHOTO and unknown keys give the empty text.
std::string fieldText(const ThaiNationalID& card, std::string_view key, const OutputStyles& styles);
