#pragma once

// The sockets of POSIX systems, for loopback_connection.cpp.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_sockets {

using Socket = int;
using Length = socklen_t;
constexpr Socket kNone = -1;

inline bool Start() {
    return true;
}
inline void Stop() {}
inline void Close(Socket socket) {
    ::close(socket);
}

} // namespace test_sockets
