/*
 * Works out the usable controls from the card, the connection and the command text, holding no
 * state of its own.
 */
#include "windows/console_controls.h"

#include "card/text_tools.h"

ConnectionControls ControlsFor(bool cardIn, bool connected, const std::string& commandText) {
    ConnectionControls controls;
    controls.ConnectShared = cardIn && !connected;
    if (connected) {
        controls.Disconnect = true;
        controls.CommandBox = true;
        // After trimming, "0" leaves Transmit off and "00" turns it on.
        controls.Transmit = TrimText(commandText).size() > 1;
    }
    controls.Start = controls.ConnectShared;
    return controls;
}
