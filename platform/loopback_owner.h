#pragma once

#include <array>
#include <cstdint>

// Who owns the other end of a loopback connection. Loopback does not separate
// the users of one computer (a terminal server, a guest account).
namespace platform {

// One end of a TCP connection.
struct TcpEndpoint {
    // In network order; an IPv4 address takes the first four bytes.
    std::array<std::uint8_t, 16> Address{};
    bool IsIPv6 = false;
    std::uint16_t Port = 0;
};

// Whether the program at `peer`, connected to this program at `local`, runs
// as the same user as this program; false when its owner cannot be found.
bool PeerRunsAsThisUser(const TcpEndpoint& peer, const TcpEndpoint& local);

} // namespace platform
