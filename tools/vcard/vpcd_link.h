#pragma once

#include "tools/vcard/card_profile.h"

#include <optional>
#include <string>

// The virtual reader driver's link: the card connects to the reader's TCP
// port, which counts as inserting it, and closing the link pulls it. Each
// message is a two-byte big-endian length and its bytes; a one-byte message
// is a control (0 power off, 1 power on, 2 reset, 4 ATR wanted), anything
// longer a command APDU. ATR and responses go back in the same framing.
class VpcdLink {
public:
    VpcdLink() = default;
    ~VpcdLink();
    VpcdLink(const VpcdLink&) = delete;
    VpcdLink& operator=(const VpcdLink&) = delete;

    bool Connect(const std::string& host, int port);
    void Close();
    bool IsOpen() const { return Socket >= 0; }
    int Descriptor() const { return Socket; }

    // The next message, or nothing when the reader closed the link.
    std::optional<Bytes> Receive();
    bool Send(const Bytes& message);

    static constexpr std::uint8_t kPowerOff = 0, kPowerOn = 1, kReset = 2, kGetAtr = 4;

private:
    bool ReadExactly(std::uint8_t* data, std::size_t size);
    int Socket = -1;
};
