#pragma once

#include "platform/loopback_owner.h"

#include <cstdint>

// A TCP connection of this program to itself over loopback (127.0.0.1, or
// ::1): a client connected to a listening socket, and the end it accepted.
// The system's socket calls come from sockets_posix.h or sockets_win32.h.
class LoopbackConnection {
public:
    explicit LoopbackConnection(bool ipv6);
    LoopbackConnection(const LoopbackConnection&) = delete;
    LoopbackConnection& operator=(const LoopbackConnection&) = delete;
    ~LoopbackConnection();

    bool Connected() const { return Connection; }
    // The client's end, which the server sees as its peer.
    const platform::TcpEndpoint& ClientEnd() const { return Client; }
    // The server's end of the accepted connection.
    const platform::TcpEndpoint& ServerEnd() const { return Server; }

private:
    // Sockets of the system: file descriptors or SOCKETs; -1 for none.
    std::intptr_t Sockets[3] = {-1, -1, -1};
    bool Connection = false;
    platform::TcpEndpoint Client;
    platform::TcpEndpoint Server;
};
