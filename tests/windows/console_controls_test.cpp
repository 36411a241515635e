// Which of the console's connection controls are usable.

#include "windows/console_controls.h"

#include <gtest/gtest.h>

#include <string>

TEST(ConnectionControls, FollowTheCardAndTheConnection) {
    const auto state = [](const ConnectionControls& c) {
        return std::to_string(c.ConnectShared) + std::to_string(c.Start) +
               std::to_string(c.Disconnect) + std::to_string(c.CommandBox) +
               std::to_string(c.Transmit);
    };
    const struct {
        bool CardIn;
        bool Connected;
        const char* Command;
        const char* Controls;
    } cases[] = {
        {true, false, "x", "11000"},  // a card ready to read
        {true, true, " 0 ", "00110"}, // connected, a command of one character
        {true, true, "00C00000", "00111"},  {false, false, "00C00000", "00000"}, // no card
        {false, true, "00C00000", "00111"}, // the card went, the connection not yet
    };
    for (const auto& c : cases) {
        EXPECT_EQ(state(ControlsFor(c.CardIn, c.Connected, c.Command)), c.Controls)
            << c.CardIn << c.Connected << c.Command;
    }
}
