// Finding the owner of the other end of a loopback connection of the service.

#include "service/peer_owner.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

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
