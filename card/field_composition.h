#pragma once

#include <string>

struct ThaiNationalID;

// Title, first name, middle name (only when there is one) and last name, one
// blank apart, without blanks at the ends (empty when all parts are empty).
std::string ComposeFullName(const std::string& title, const std::string& first,
                            const std::string& middle, const std::string& last);

// House number, then moo, lane and road each only when not empty, then
// sub-district, district and province, one blank apart; the soi is left out.
// No blanks at the ends (empty when all these parts are empty).
std::string ComposeAddress(const ThaiNationalID& record);
