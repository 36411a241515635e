/*
 * Finds the user behind a loopback peer by searching the kernel's socket table as text.
 * PeerRunsAsThisUser writes both endpoints in the table's notation, looks for the row that has
 * them and compares its uid with this program's. An unreadable table, a missing row or a malformed
 * uid gives false.
 */
#include "platform/loopback_owner.h"

#include "platform/files.h"
#include "platform/posix/proc_net_tcp.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Nine characters hold the eight digits of a 32-bit value and the final null; port 80 with four
// digits gives "0050".
std::string Hex(unsigned value, int digits) {
    char text[9];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// memcpy keeps the bytes in memory order, as the table does, and asks for no alignment.
std::string Word(const std::uint8_t* networkOrder) {
    std::uint32_t word = 0;
    std::memcpy(&word, networkOrder, sizeof word);
    return Hex(word, 8);
}

// A run of blanks counts as one separator, so leading blanks make no empty column. The views point
// into the line and must not outlive it.
std::vector<std::string_view> Columns(std::string_view line) {
    std::vector<std::string_view> columns;
    constexpr std::string_view kBlanks = " \t\r\v\f";
    for (std::size_t start = line.find_first_not_of(kBlanks); start != std::string_view::npos;
         start = line.find_first_not_of(kBlanks, start)) {
        const std::size_t end = std::min(line.find_first_of(kBlanks, start), line.size());
        columns.push_back(line.substr(start, end - start));
        start = end;
    }
    return columns;
}

// The whole text has to be a number: "1000" gives 1000, "1000x" and an empty text give nothing.
std::optional<unsigned> Number(std::string_view text) {
    unsigned number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

} // namespace

std::string ProcNetEndpoint(const TcpEndpoint& end) {
    std::string text;
    const int words = end.IsIPv6 ? 4 : 1;
    for (int word = 0; word < words; ++word) {
        text += Word(&end.Address[static_cast<std::size_t>(word) * 4]);
    }
    return text + ':' + Hex(end.Port, 4);
}

std::optional<unsigned> OwnerInProcNetTable(std::string_view table, std::string_view socketEnd,
                                            std::string_view otherEnd) {
    // "sl local_address rem_address st tx:rx tr:when retrnsmt uid ..."
    constexpr std::size_t localColumn = 1;
    constexpr std::size_t remoteColumn = 2;
    constexpr std::size_t uidColumn = 7;
    while (!table.empty()) {
        const std::size_t lineEnd = std::min(table.find('\n'), table.size());
        const std::vector<std::string_view> columns = Columns(table.substr(0, lineEnd));
        // The limit covers a last line without a newline, where lineEnd + 1 would pass the end.
        table.remove_prefix(std::min(lineEnd + 1, table.size()));
        if (columns.size() > uidColumn && columns[localColumn] == socketEnd &&
            columns[remoteColumn] == otherEnd) {
            if (const std::optional<unsigned> uid = Number(columns[uidColumn])) {
                return uid;
            }
        }
    }
    return std::nullopt;
}

bool PeerRunsAsThisUser(const TcpEndpoint& peer, const TcpEndpoint& local) {
    std::string table;
    if (ReadWholeFile(peer.IsIPv6 ? "/proc/net/tcp6" : "/proc/net/tcp", table)) {
        return false;
    }
    const std::optional<unsigned> owner =
        OwnerInProcNetTable(table, ProcNetEndpoint(peer), ProcNetEndpoint(local));
    return owner && *owner == ::getuid();
}

} // namespace platform
