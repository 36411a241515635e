#pragma once

#include "tools/vcard/card_profile.h"

#include <cstddef>

// The card's answers to the commands of the reading program: SELECT by
// application name, the proprietary read 80 B0 and GET RESPONSE.
class CardApplet {
public:
    CardApplet(const CardProfile& profile, CardKind kind);

    // Power on or reset: nothing selected, nothing waiting.
    void Reset();
    // The full response to one command APDU, status word included.
    Bytes Process(const Bytes& apdu);

private:
    Bytes Select(const Bytes& apdu);
    Bytes Read(const Bytes& apdu);
    Bytes GetResponse(const Bytes& apdu);
    // Data to be fetched with GET RESPONSE, or returned at once with 9000.
    Bytes Answer(const Bytes& data, bool direct);

    const CardProfile& Profile;
    CardKind Kind;
    bool Selected = false;
    bool ReadSincePowerOn = false;
    Bytes Pending;
};
