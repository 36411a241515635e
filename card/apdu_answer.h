#pragma once

#include "pcsc/hex.h"

#include <cstdint>
#include <functional>
#include <string>

// What one exchange with the card gave: a failure at the PC/SC level (no
// answer at all), or the card's data bytes and status word.
struct ApduAnswer {
    bool Failed = true;
    Bytes Data;
    std::uint16_t StatusWord = 0;

    // The answer text of the console and the reading rules: the data as hex
    // text, else the two hex digits of a 61xx status, else the empty text.
    std::string Text() const;
};

// Sends a command given as hex text to the card.
using ExchangeFunction = std::function<ApduAnswer(const std::string& commandHex)>;
