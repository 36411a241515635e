#include "tests/support/loopback_connection.h"

// The system's socket headers and the few calls that differ between systems,
// chosen in CMake: tests/support/sockets_posix.h or sockets_win32.h.
#include KORAVEN_TEST_SOCKETS

#include <cstring>

namespace {

using test_sockets::Socket;

platform::TcpEndpoint EndOf(Socket socket, bool ipv6) {
    sockaddr_storage address{};
    test_sockets::Length length = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    platform::TcpEndpoint end;
    end.IsIPv6 = ipv6;
    if (ipv6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        std::memcpy(end.Address.data(), &v6.sin6_addr, 16);
        end.Port = ntohs(v6.sin6_port);
    } else {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        std::memcpy(end.Address.data(), &v4.sin_addr, 4);
        end.Port = ntohs(v4.sin_port);
    }
    return end;
}

// The loopback address with port 0, for the system to choose a free port.
test_sockets::Length LoopbackAddress(bool ipv6, sockaddr_storage& address) {
    if (ipv6) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        return sizeof v6;
    }
    auto& v4 = reinterpret_cast<sockaddr_in&>(address);
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sizeof v4;
}

} // namespace

LoopbackConnection::LoopbackConnection(bool ipv6) {
    if (!test_sockets::Start()) {
        return;
    }
    sockaddr_storage address{};
    test_sockets::Length length = LoopbackAddress(ipv6, address);
    auto* any = reinterpret_cast<sockaddr*>(&address);
    const int family = ipv6 ? AF_INET6 : AF_INET;
    const Socket listening = socket(family, SOCK_STREAM, 0);
    Sockets[0] = static_cast<std::intptr_t>(listening);
    if (listening == test_sockets::kNone || bind(listening, any, length) != 0 ||
        listen(listening, 1) != 0 || getsockname(listening, any, &length) != 0) {
        return;
    }
    const Socket client = socket(family, SOCK_STREAM, 0);
    Sockets[1] = static_cast<std::intptr_t>(client);
    if (client == test_sockets::kNone || connect(client, any, length) != 0) {
        return;
    }
    const Socket accepted = accept(listening, nullptr, nullptr);
    Sockets[2] = static_cast<std::intptr_t>(accepted);
    Connection = accepted != test_sockets::kNone;
    Client = EndOf(client, ipv6);
    Server = EndOf(accepted, ipv6);
}

LoopbackConnection::~LoopbackConnection() {
    for (const std::intptr_t socket : Sockets) {
        if (static_cast<Socket>(socket) != test_sockets::kNone) {
            test_sockets::Close(static_cast<Socket>(socket));
        }
    }
    test_sockets::Stop();
}
