/*
 * Turns the outcome of an exchange into text, data taking precedence over the status: without
 * data, 0x6115 gives "15" and 0x9000 the empty text.
 */
#include "card/apdu_answer.h"

#include <cstdio>

std::string ApduAnswer::Text() const {
    if (Failed) {
        return {};
    }
    if (!Data.empty()) {
        return BytesToHex(Data);
    }
    if ((StatusWord >> 8) != 0x61) {
        return {};
    }
    char length[3];
    std::snprintf(length, sizeof length, "%02X", StatusWord & 0xFF);
    return length;
}
