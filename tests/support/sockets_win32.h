#pragma once

// The sockets of Windows (Winsock 2), for loopback_connection.cpp.

#include <winsock2.h>
#include <ws2tcpip.h>

namespace test_sockets {

using Socket = SOCKET;
using Length = int;
constexpr Socket kNone = INVALID_SOCKET;

inline bool Start() {
    WSADATA version;
    return WSAStartup(MAKEWORD(2, 2), &version) == 0;
}
inline void Stop() {
    WSACleanup();
}
inline void Close(Socket socket) {
    closesocket(socket);
}

} // namespace test_sockets
