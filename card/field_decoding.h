#pragma once

#include <string_view>

#include "card/card_record.h"

// Stores the fields that read command `index` (0 to 6) fills, decoded from the
// command's raw answer bytes. Any other index does nothing. Never fails: short
// or malformed answers give empty or zero fields, and every text stored is
// valid UTF-8.
void StoreField(ThaiNationalID& record, int index, std::string_view answer);

// Command 2: Thai and English names, date of birth and sex.
void DecodeNames(ThaiNationalID& record, std::string_view answer);
// Command 5: request number and place of issue.
void DecodeIssuer(ThaiNationalID& record, std::string_view answer);
// Command 6: dates of issue and expiry and the religion code.
void DecodeDates(ThaiNationalID& record, std::string_view answer);
