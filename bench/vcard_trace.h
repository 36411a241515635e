#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One line of a koraven-vcard trace; times are microseconds of the monotonic
// clock, the clock that std::chrono::steady_clock reads on Linux.
struct TraceLine {
    long long at = 0;
    std::string event; // "inserted", "pulled", "control", "apdu"
    long long answeredAt = 0;
    std::vector<std::uint8_t> command;
    std::vector<std::uint8_t> answer;
};

std::vector<TraceLine> ReadTrace(const std::string& file);

// A read of a piece of the card's photo.
bool IsPhotoPiece(const TraceLine& line);

// Seconds that the command and answer bytes of the exchanges take on a line
// of the given speed: 12 elementary time units a byte.
double WireSeconds(const std::vector<TraceLine>& exchanges, int baud);

long long MonotonicMicros();
