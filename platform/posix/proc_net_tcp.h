#pragma once

#include "platform/loopback_owner.h"

#include <optional>
#include <string>
#include <string_view>

// Linux lists every TCP socket with its owner in /proc/net/tcp and
// /proc/net/tcp6.
namespace platform {

// An endpoint as those tables write it: the address as the kernel holds it
// (network byte order read as 32-bit words), a colon, the port, all in
// upper-case hex ("0100007F:1F90" for 127.0.0.1:8080 on a little-endian
// machine).
std::string ProcNetEndpoint(const TcpEndpoint& end);

// The owner (uid) of the socket whose local end is `socketEnd` and remote
// end `otherEnd`, in the text of such a table; nothing when it is not listed.
std::optional<unsigned> OwnerInProcNetTable(std::string_view table, std::string_view socketEnd,
                                            std::string_view otherEnd);

} // namespace platform
