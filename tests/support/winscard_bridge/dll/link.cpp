/*
 * Carries requests to the helper over loopback TCP and brings back the answers. Exchange gives
 * each calling thread a connection of its own, kept in a TLS slot until the thread ends or an
 * exchange fails, so a call that waits does not hold up other threads. Beside these stands one
 * anchor connection, which tells the helper the process's number. Attach must run first, as it
 * makes the slot and the number.
 */
#include "tests/support/winscard_bridge/dll/link.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <cstdlib>
#include <string>

namespace link {
namespace {

DWORD ThreadSlot = TLS_OUT_OF_INDEXES;
INIT_ONCE WinsockStarted = INIT_ONCE_STATIC_INIT;
// Guards the check and replacement of Anchor in EnsureAnchor, which several threads may enter at
// once.
SRWLOCK AnchorLock = SRWLOCK_INIT;
SOCKET Anchor = INVALID_SOCKET;
std::uint64_t ProcessNumber = 0;

// Runs at the first Open and not in Attach, since WSAStartup must not be called from DllMain. A
// false result leaves WinsockStarted undone, so the next Open tries again.
BOOL CALLBACK StartWinsock(PINIT_ONCE, PVOID, PVOID*) {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

// KORAVEN_WINSCARD_BRIDGE as "127.0.0.1:PORT"; a loopback address only.
bool HelperAddress(sockaddr_in& address) {
    char value[64] = {};
    const DWORD length = GetEnvironmentVariableA("KORAVEN_WINSCARD_BRIDGE", value, sizeof value);
    // 0 means unset or empty. For a value too long the call returns the size it needs, so 64 or
    // more means that nothing usable was stored.
    if (length == 0 || length >= sizeof value) {
        return false;
    }
    const std::string text(value, length);
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        return false;
    }
    const int port = std::atoi(text.c_str() + colon + 1);
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    // The range is checked on the int, as the cast above would turn 65616 into port 80. Text that
    // is no number gives 0 and is refused too.
    return port > 0 && port < 65536 &&
           inet_pton(AF_INET, text.substr(0, colon).c_str(), &address.sin_addr) == 1 &&
           (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

SOCKET Open() {
    sockaddr_in address;
    if (!InitOnceExecuteOnce(&WinsockStarted, StartWinsock, nullptr, nullptr) ||
        !HelperAddress(address)) {
        return INVALID_SOCKET;
    }
    const SOCKET connection = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (connection == INVALID_SOCKET) {
        return INVALID_SOCKET;
    }
    const BOOL on = TRUE;
    // Without this a small request could be held back until earlier data is acknowledged.
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        closesocket(connection);
        return INVALID_SOCKET;
    }
    return connection;
}

bool SendAll(SOCKET connection, const wire::Bytes& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const int put = send(connection, reinterpret_cast<const char*>(data.data() + sent),
                             static_cast<int>(data.size() - sent), 0);
        if (put <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(put);
    }
    return true;
}

// One answer, usually in one receive: under Wine each receive is a round trip
// to the Wine server, which costs about as much as the helper's whole work.
std::optional<wire::Bytes> ReceiveMessage(SOCKET connection) {
    constexpr std::size_t kHeader = 4;
    wire::Bytes data(4096);
    std::size_t have = 0;
    std::size_t wanted = kHeader;
    while (have < wanted) {
        if (data.size() < wanted) {
            data.resize(wanted);
        }
        const int got = recv(connection, reinterpret_cast<char*>(data.data() + have),
                             static_cast<int>(data.size() - have), 0);
        if (got <= 0) {
            return std::nullopt;
        }
        have += static_cast<std::size_t>(got);
        // True once at most, when the length has arrived: a length of 10 raises wanted from 4 to
        // 14, and a length of 0 leaves it at 4, which ends the loop.
        if (wanted == kHeader && have >= kHeader) {
            const std::uint32_t length = wire::Reader(data).U32();
            if (length > wire::kMaxMessage) {
                return std::nullopt;
            }
            wanted = kHeader + length;
        }
    }
    // The helper answers one request at a time: nothing follows the answer.
    return wire::Bytes(data.begin() + kHeader, data.begin() + static_cast<std::ptrdiff_t>(wanted));
}

// The slot holds the socket plus one, so that an empty slot (0) is no socket.
SOCKET ThreadConnection() {
    // An empty slot gives 0 - 1, which wraps to INVALID_SOCKET. Storing INVALID_SOCKET wraps the
    // other way, to 0, and so empties the slot.
    return static_cast<SOCKET>(reinterpret_cast<std::uintptr_t>(TlsGetValue(ThreadSlot))) - 1;
}

void SetThreadConnection(SOCKET connection) {
    TlsSetValue(ThreadSlot, reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(connection + 1)));
}

// The helper never writes to the anchor: one that reads is closed at its end.
bool Holds(SOCKET anchor) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(anchor, &readable);
    timeval now{0, 0};
    // A zero timeout makes this a poll. Only 0, nothing to read, counts as held; an error counts
    // as lost. Winsock ignores the first argument.
    return select(0, &readable, nullptr, nullptr, &now) == 0;
}

} // namespace

std::optional<wire::Bytes> Exchange(const wire::Writer& request) {
    SOCKET connection = ThreadConnection();
    if (connection == INVALID_SOCKET) {
        connection = Open();
        if (connection == INVALID_SOCKET) {
            return std::nullopt;
        }
        SetThreadConnection(connection);
    }
    std::optional<wire::Bytes> answer;
    if (SendAll(connection, request.Framed())) {
        answer = ReceiveMessage(connection);
    }
    // The socket is not used again, since a late or partial answer on it would be taken for the
    // next request's. The failed request itself is not repeated.
    if (!answer) {
        // Gone: the next call tries a new connection.
        closesocket(connection);
        SetThreadConnection(INVALID_SOCKET);
    }
    return answer;
}

bool EnsureAnchor() {
    AcquireSRWLockExclusive(&AnchorLock);
    if (Anchor != INVALID_SOCKET && !Holds(Anchor)) {
        closesocket(Anchor);
        Anchor = INVALID_SOCKET;
    }
    if (Anchor == INVALID_SOCKET) {
        Anchor = Open();
        wire::Writer hello;
        // No answer is awaited: the anchor stays silent from the helper's side, which is what
        // Holds relies on.
        hello.U32(static_cast<std::uint32_t>(wire::Op::Anchor)).U64(ProcessNumber);
        if (Anchor != INVALID_SOCKET && !SendAll(Anchor, hello.Framed())) {
            closesocket(Anchor);
            Anchor = INVALID_SOCKET;
        }
    }
    const bool held = Anchor != INVALID_SOCKET;
    ReleaseSRWLockExclusive(&AnchorLock);
    return held;
}

std::uint64_t Process() {
    return ProcessNumber;
}

void Attach() {
    ThreadSlot = TlsAlloc();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // The counter is mixed into the process id because the system reuses ids; a later process with
    // the same id is then very unlikely to get the same number.
    ProcessNumber = static_cast<std::uint64_t>(GetCurrentProcessId()) << 32 ^
                    static_cast<std::uint64_t>(counter.QuadPart);
}

void ThreadEnds() {
    const SOCKET connection = ThreadConnection();
    if (connection != INVALID_SOCKET) {
        closesocket(connection);
        SetThreadConnection(INVALID_SOCKET);
    }
}

void Detach() {
    ThreadEnds();
    if (Anchor != INVALID_SOCKET) {
        closesocket(Anchor);
        Anchor = INVALID_SOCKET;
    }
    // Freed last, as ThreadEnds finds this thread's socket through the slot.
    TlsFree(ThreadSlot);
}

} // namespace link
