// Finding the owner of the other end of a loopback connection in the
// kernel's socket tables.

#include "service/peer_owner.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Checks the finding of a connection's owner from the bottom up: an address and port are spelled
// as hex, a made-up table is searched by two such spellings, and a real connection is then asked
// about end to end. The first two steps need no socket.
TEST(PeerOwner, EndpointsAreWrittenAsTheKernelsTablesWriteThem) {
    quint32 probe = 1;
    // The address is spelled as 32-bit words in the machine's own byte order, while the port stays
    // plain hex: 8080 is 1F90.
    const bool littleEndian = *reinterpret_cast<const quint8*>(&probe) == 1;
    EXPECT_EQ(ProcNetEndpoint(QHostAddress("127.0.0.1"), 8080),
              littleEndian ? "0100007F:1F90" : "7F000001:1F90");
    EXPECT_EQ(ProcNetEndpoint(QHostAddress("::1"), 47811),
              littleEndian ? "00000000000000000000000001000000:BAC3"
                           : "00000000000000000000000000000001:BAC3");
}

TEST(PeerOwner, TheOwnerIsTheUidOfTheLineOfBothEnds) {
    const QByteArray table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout inode\n"
        "   0: 0100007F:BAC3 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000 "
        "       0 1 1 0\n"
        "   1: 0100007F:D431 0100007F:BAC3 01 00000000:00000000 00:00000000 00000000  1001 "
        "       0 2 1 0\n"
        "   2: 0100007F:BAC3 0100007F:D431 01 00000000:00000000 00:00000000 00000000  1000 "
        "       0 3 1 0\n";
    // Entry 0 listens on BAC3 with a zero remote end, so matching the local end alone would hit it
    // before entry 2. Swapping the arguments asks for the other end's line, hence 1001 and then
    // 1000.
    EXPECT_EQ(OwnerInProcNetTable(table, "0100007F:D431", "0100007F:BAC3"), 1001U);
    EXPECT_EQ(OwnerInProcNetTable(table, "0100007F:BAC3", "0100007F:D431"), 1000U);
    EXPECT_EQ(OwnerInProcNetTable(table, "0100007F:D432", "0100007F:BAC3"), std::nullopt);
    EXPECT_EQ(OwnerInProcNetTable("", "0100007F:D431", "0100007F:BAC3"), std::nullopt);
}

// A real connection of this test, over both loopback addresses, is this
// user's.
TEST(PeerOwner, AConnectionOfThisProgramIsThisUsers) {
    for (const QHostAddress& loopback :
         {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
        QTcpServer server;
        ASSERT_TRUE(server.listen(loopback, 0));
        QTcpSocket client;
        client.connectToHost(loopback, server.serverPort());
        ASSERT_TRUE(client.waitForConnected(5000));
        ASSERT_TRUE(server.waitForNewConnection(5000));
        QTcpSocket* accepted = server.nextPendingConnection();
        // The peer's end goes first, because the peer's own line has it as the local address; the
        // other order would look up the accepted socket.
        EXPECT_TRUE(PeerIsThisUser(accepted->peerAddress(), accepted->peerPort(),
                                   accepted->localAddress(), accepted->localPort()))
            << loopback.toString().toStdString();
        EXPECT_FALSE(PeerIsThisUser(accepted->peerAddress(), accepted->peerPort() + 1,
                                    accepted->localAddress(), accepted->localPort()))
            << "a socket that is not listed belongs to no one known";
    }
}

} // namespace
