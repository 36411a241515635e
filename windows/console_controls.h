#pragma once

#include <array>
#include <string>

// The diagnostic console of the main window: the commands it offers, and
// which of its connection controls are usable.

inline constexpr std::array<const char*, 9> kConsoleCommands{
    "00A4040008A000000054480001",
    "80B00000020004",
    "80B0000402000D",
    "80B000110200D1",
    "80B0161902000E",
    "80B015790200A0",
    "80B000F6020064",
    "80B00167020012",
    "00C00000",
};

struct ConnectionControls {
    bool ConnectShared = false;
    bool Start = false;
    bool Disconnect = false;
    bool CommandBox = false;
    bool Transmit = false;
};

// The controls for the reader being read: whether its card is in, whether
// the program holds a connection to it, and the console's command text.
ConnectionControls ControlsFor(bool cardIn, bool connected, const std::string& commandText);
