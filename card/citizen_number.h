#pragma once

#include <string>

// Whether a citizen number is 13 digits whose last one is the check digit of
// the twelve before it: d13 = (11 - (d1*13 + d2*12 + ... + d12*2) mod 11) mod 10.
bool HasValidCheckDigit(const std::string& cid);
