/*
 * Answers command APDUs the way a smart card would, with faults chosen by the card kind. Process
 * looks at class and instruction and hands on to a select, read or fetch step. The first two
 * mostly leave their data in Pending and reply 61xx, and a following GET RESPONSE collects it;
 * another select or read in between discards it. Reads work only while the Thai ID application is
 * selected. Reset clears the state these steps share.
 */
#include "tools/vcard/card_applet.h"

#include <algorithm>

namespace {

const Bytes kThaiId{0xA0, 0x00, 0x00, 0x00, 0x54, 0x48, 0x00, 0x01};
const Bytes kVisa{0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10};
const Bytes kMastercard{0xA0, 0x00, 0x00, 0x00, 0x04, 0x10, 0x10};

Bytes Status(std::uint16_t sw) {
    return {static_cast<std::uint8_t>(sw >> 8), static_cast<std::uint8_t>(sw & 0xFF)};
}

// A file control information template naming the application.
Bytes ControlInformation(const Bytes& aid) {
    Bytes fci{0x6F, static_cast<std::uint8_t>(aid.size() + 2), 0x84,
              static_cast<std::uint8_t>(aid.size())};
    fci.insert(fci.end(), aid.begin(), aid.end());
    return fci;
}

// Read compares the returned address, not the bytes, so a kind that is to be readable must return
// &kThaiId itself. Null means that no name can be selected.
const Bytes* ApplicationOf(CardKind kind) {
    switch (kind) {
    case CardKind::ThaiId:
    case CardKind::ThaiIdDirect:
    case CardKind::ThaiIdSecondForm:
    case CardKind::Mangled:
    case CardKind::WrongLength:
    case CardKind::Huge:
    case CardKind::NotReady:
        return &kThaiId;
    case CardKind::Visa:
        return &kVisa;
    case CardKind::Mastercard:
        return &kMastercard;
    case CardKind::Refusing:
        break;
    }
    return nullptr;
}

// Bytes of every kind, the card's own separators and NUL included, the same
// for the same offset.
Bytes Noise(std::size_t length, std::size_t seed) {
    Bytes noise(length);
    // Multiplying by a large odd number sets neighbouring offsets far apart. Seed 0 gives state 1,
    // then 0x41C67EA6, so its first byte is C6.
    std::uint32_t state = static_cast<std::uint32_t>(seed * 2654435761u + 1);
    for (auto& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return noise;
}

} // namespace

CardApplet::CardApplet(const CardProfile& profile, CardKind kind) : Profile(profile), Kind(kind) {}

void CardApplet::Reset() {
    Selected = false;
    Pending.clear();
    ReadSincePowerOn = false;
}

Bytes CardApplet::Process(const Bytes& apdu) {
    if (apdu.size() < 4) {
        return Status(0x6700);
    }
    if (Kind == CardKind::Refusing) {
        return Status(0x6D00);
    }
    const std::uint8_t cla = apdu[0];
    const std::uint8_t ins = apdu[1];
    if (cla == 0x00 && ins == 0xA4) {
        return Select(apdu);
    }
    if (cla == 0x00 && ins == 0xC0) {
        return GetResponse(apdu);
    }
    Pending.clear();
    if (cla == 0x80 && ins == 0xB0) {
        return Read(apdu);
    }
    return cla == 0x00 || cla == 0x80 ? Status(0x6D00) : Status(0x6E00);
}

Bytes CardApplet::Select(const Bytes& apdu) {
    Pending.clear();
    // Dropped before the checks, so a failed selection also ends an earlier one.
    Selected = false;
    if (apdu[2] != 0x04 || apdu.size() < 5 || apdu.size() < 5u + apdu[4]) {
        return Status(0x6A86);
    }
    const Bytes name(apdu.begin() + 5, apdu.begin() + 5 + apdu[4]);
    const Bytes* own = ApplicationOf(Kind);
    if (own == nullptr || name != *own) {
        return Status(0x6A82);
    }
    Selected = true;
    // The selection always leaves its answer waiting, also on a card that
    // returns read data at once.
    return Answer(ControlInformation(name), false);
}

Bytes CardApplet::Read(const Bytes& apdu) {
    if (!Selected || ApplicationOf(Kind) != &kThaiId) {
        return Status(0x6982);
    }
    const bool firstRead = !ReadSincePowerOn;
    // Set before the length and range checks, so a malformed read counts as the first one too; a
    // read without a selection has returned above and does not.
    ReadSincePowerOn = true;
    if (Kind == CardKind::NotReady && firstRead) {
        return Status(0x6985); // conditions of use not satisfied: not ready yet
    }
    if (apdu.size() != 7 || apdu[4] != 0x02) {
        return Status(0x6700);
    }
    // 80 B0 00 04 02 00 0D reads 13 bytes from offset 4. The limit of 255 below lets a length fit
    // into the one byte of 61xx.
    const std::size_t offset = (static_cast<std::size_t>(apdu[2]) << 8) | apdu[3];
    const std::size_t length = (static_cast<std::size_t>(apdu[5]) << 8) | apdu[6];
    if (length == 0 || length > 0xFF || offset + length > Profile.Memory.size()) {
        return Status(0x6B00);
    }
    if (Kind == CardKind::Mangled) {
        return Answer(Noise(length / 2 + 1, offset), false);
    }
    if (Kind == CardKind::Huge) {
        return Answer(Noise(3000, offset), true);
    }
    const auto begin = Profile.Memory.begin() + static_cast<long>(offset);
    return Answer(Bytes(begin, begin + static_cast<long>(length)), Kind == CardKind::ThaiIdDirect);
}

Bytes CardApplet::GetResponse(const Bytes& apdu) {
    if (Pending.empty()) {
        return Status(0x6985);
    }
    if (Kind == CardKind::ThaiIdSecondForm && apdu[3] != 0x01) {
        return Status(0x6A86); // incorrect parameters P1-P2
    }
    // The size named is one too many and Pending stays, so repeating the command with it fails
    // again: 13 waiting bytes give 6C0E each time.
    if (Kind == CardKind::WrongLength) {
        return Status(static_cast<std::uint16_t>(0x6C00 | ((Pending.size() + 1) & 0xFF)));
    }
    // A missing or zero length byte asks for 256, more than ever waits, so the reply is 6Cxx with
    // the true size. Pending is kept for the repeat: 12 waiting bytes answer 6C0C, then length 0C
    // fetches them.
    const std::size_t wanted = apdu.size() >= 5 && apdu[4] != 0 ? apdu[4] : 256;
    if (wanted > Pending.size()) {
        return Status(static_cast<std::uint16_t>(0x6C00 | Pending.size()));
    }
    Bytes response(Pending.begin(), Pending.begin() + static_cast<long>(wanted));
    Pending.clear();
    const Bytes ok = Status(0x9000);
    response.insert(response.end(), ok.begin(), ok.end());
    return response;
}

Bytes CardApplet::Answer(const Bytes& data, bool direct) {
    if (direct) {
        Bytes response = data;
        const Bytes ok = Status(0x9000);
        response.insert(response.end(), ok.begin(), ok.end());
        return response;
    }
    Pending = data;
    return Status(static_cast<std::uint16_t>(0x6100 | (data.size() & 0xFF)));
}
