/*
 * Tells whether the other end of a TCP connection on this machine belongs to a process of the same
 * user. The system's connection table gives the process that owns the peer's socket, and that
 * process's user is compared with this program's. When a step fails or no row matches, the answer
 * is false.
 */
#include "platform/loopback_owner.h"

#include "platform/win32/current_user.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>

#include <cstring>
#include <optional>
#include <vector>

namespace platform {

namespace {

// The tables hold a port in network order in the low 16 bits.
std::uint16_t PortOf(DWORD networkOrder) {
    // Port 8080 is 0x1F90; its bytes in network order read as 0x901F here, and swapping them gives
    // 0x1F90 again.
    return static_cast<std::uint16_t>(((networkOrder & 0xFF) << 8) | ((networkOrder >> 8) & 0xFF));
}

bool Same(const void* address, const TcpEndpoint& end, DWORD port, std::size_t size) {
    return PortOf(port) == end.Port && std::memcmp(address, end.Address.data(), size) == 0;
}

// The connections of one family with the process that owns each.
std::vector<unsigned char> Connections(ULONG family) {
    std::vector<unsigned char> table;
    DWORD size = 0;
    DWORD result = ERROR_INSUFFICIENT_BUFFER;
    // The first round passes no buffer and learns the size. Connections may be added between two
    // calls, so the loop goes on until the table fits.
    while (result == ERROR_INSUFFICIENT_BUFFER) {
        table.resize(size);
        result = GetExtendedTcpTable(table.empty() ? nullptr : table.data(), &size, FALSE, family,
                                     TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
    }
    if (result != NO_ERROR) {
        table.clear();
    }
    return table;
}

std::optional<DWORD> OwningProcess(const TcpEndpoint& peer, const TcpEndpoint& local) {
    if (!peer.IsIPv6) {
        const std::vector<unsigned char> bytes = Connections(AF_INET);
        if (bytes.empty()) {
            return std::nullopt;
        }
        const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(bytes.data());
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            const MIB_TCPROW_OWNER_PID& row = table->table[i];
            // A connection within the machine has a row for each end, and the peer's own row has
            // the peer as its local side. With the peer on port 50000 and this program on 8080,
            // the row 50000 to 8080 names the peer's process; the row 8080 to 50000 would name
            // this one.
            if (Same(&row.dwLocalAddr, peer, row.dwLocalPort, 4) &&
                Same(&row.dwRemoteAddr, local, row.dwRemotePort, 4)) {
                return row.dwOwningPid;
            }
        }
        return std::nullopt;
    }
    const std::vector<unsigned char> bytes = Connections(AF_INET6);
    if (bytes.empty()) {
        return std::nullopt;
    }
    const auto* table = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(bytes.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_TCP6ROW_OWNER_PID& row = table->table[i];
        if (Same(row.ucLocalAddr, peer, row.dwLocalPort, 16) &&
            Same(row.ucRemoteAddr, local, row.dwRemotePort, 16)) {
            return row.dwOwningPid;
        }
    }
    return std::nullopt;
}

} // namespace

bool PeerRunsAsThisUser(const TcpEndpoint& peer, const TcpEndpoint& local) {
    const std::optional<DWORD> owner = OwningProcess(peer, local);
    const PSID user = CurrentUser();
    if (!owner || user == nullptr) {
        return false;
    }
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, *owner);
    // This check must stay before UserOfProcess: it takes null as this process, so the comparison
    // would be with the program's own user and succeed.
    if (process == nullptr) {
        return false;
    }
    std::vector<unsigned char> theirs = UserOfProcess(process);
    CloseHandle(process);
    return !theirs.empty() && EqualSid(theirs.data(), user);
}

} // namespace platform
