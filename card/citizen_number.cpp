#include "card/citizen_number.h"

#include <algorithm>

bool HasValidCheckDigit(const std::string& cid) {
    if (cid.size() != 13 ||
        !std::all_of(cid.begin(), cid.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    int sum = 0;
    for (int position = 0; position < 12; ++position) {
        sum += (cid[static_cast<std::size_t>(position)] - '0') * (13 - position);
    }
    return cid[12] - '0' == (11 - sum % 11) % 10;
}
