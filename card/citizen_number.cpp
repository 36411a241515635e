/*
 * Checks a citizen number's form and its check digit, the form first so that the arithmetic only
 * meets digits.
 */
#include "card/citizen_number.h"

#include <algorithm>

bool IsSafeCitizenNumber(std::string_view cid) {
    return cid.size() == 13 &&
           std::all_of(cid.begin(), cid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool HasValidCheckDigit(std::string_view cid) {
    if (!IsSafeCitizenNumber(cid)) {
        return false;
    }
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        sum += (cid[static_cast<std::size_t>(i)] - '0') * (13 - i);
    }
    // The outer remainder folds 10 and 11 into 0 and 1: 123456789012 sums to 352, a multiple of
    // 11, so its check digit is 1.
    return (11 - sum % 11) % 10 == cid[12] - '0';
}
