#pragma once

#include "card/card_read.h"
#include "reading/read_choices.h"

// What the reading engine asks of the program around it (the main window, the
// read from the command line, the service without a window).
class ReadHost {
public:
    virtual ~ReadHost() = default;

    // The user's choices for the read that is starting.
    virtual ReadChoices Choices() = 0;
    // Whether a card inserted starts a read by itself (automatic mode).
    virtual bool ReadsOnInsertion() = 0;
    // Types the read, in the styles chosen for it, into the program that has
    // the keyboard focus, where the host types at all; returns when the
    // typing has ended.
    virtual void Type(const CardReadPtr& read, const ReadChoices& choices) = 0;
};
