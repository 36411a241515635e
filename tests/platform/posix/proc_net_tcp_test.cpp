// Finding the owner of a connection in Linux's socket tables.

#include "platform/posix/proc_net_tcp.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The tests turn endpoints into the text of the kernel's socket tables and look up the uid on the
// line that has both ends. End builds such an endpoint from raw bytes: sixteen of them make it
// IPv6, and the four of an IPv4 address fill only the front of the field.
platform::TcpEndpoint End(std::initializer_list<std::uint8_t> address, std::uint16_t port) {
    platform::TcpEndpoint end;
    std::copy(address.begin(), address.end(), end.Address.begin());
    end.IsIPv6 = address.size() == 16;
    end.Port = port;
    return end;
}

TEST(ProcNetTcp, EndpointsAreWrittenAsTheKernelsTablesWriteThem) {
    std::uint32_t probe = 1;
    std::uint8_t first = 0;
    std::memcpy(&first, &probe, 1);
    const bool littleEndian = first == 1;
    EXPECT_EQ(platform::ProcNetEndpoint(End({127, 0, 0, 1}, 8080)),
              littleEndian ? "0100007F:1F90" : "7F000001:1F90");
    // Each of the four words is turned by itself, so the final 1 shows up as 01000000 in the last
    // word, not at the front.
    EXPECT_EQ(
        platform::ProcNetEndpoint(End({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 47811)),
        littleEndian ? "00000000000000000000000001000000:BAC3"
                     : "00000000000000000000000000000001:BAC3");
}

TEST(ProcNetTcp, TheOwnerIsTheUidOfTheLineOfBothEnds) {
    const std::string table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout inode\n"
        "   0: 0100007F:BAC3 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000 "
        "       0 1 1 0\n"
        "   1: 0100007F:D431 0100007F:BAC3 01 00000000:00000000 00:00000000 00000000  1001 "
        "       0 2 1 0\n"
        "   2: 0100007F:BAC3 0100007F:D431 01 00000000:00000000 00:00000000 00000000  1000 "
        "       0 3 1 0\n";
    EXPECT_EQ(platform::OwnerInProcNetTable(table, "0100007F:D431", "0100007F:BAC3"), 1001U);
    EXPECT_EQ(platform::OwnerInProcNetTable(table, "0100007F:BAC3", "0100007F:D431"), 1000U);
    // No match gives nullopt and not 0, which is the uid of root.
    EXPECT_EQ(platform::OwnerInProcNetTable(table, "0100007F:D432", "0100007F:BAC3"), std::nullopt);
    EXPECT_EQ(platform::OwnerInProcNetTable("", "0100007F:D431", "0100007F:BAC3"), std::nullopt);
}

} // namespace
