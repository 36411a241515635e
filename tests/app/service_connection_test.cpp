// One WebSocket client of the local service on a real loopback connection.

#include "app/service_checks.h"
#include "app/service_connection.h"
#include "tests/support/qt_wait.h"
#include "tests/support/raw_websocket.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A client with a small receive buffer that never reads: what the service
// sends it piles up on the service's side.
int ConnectWithoutReading(quint16 port) {
    // Returns a connected socket that the caller must close, or -1. Connecting before the server
    // has accepted does not block the test's only thread, because the kernel completes the
    // connection from the listen queue.
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    // Set before connect, because the size of the receive window is settled when the connection is
    // made.
    setsockopt(client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(client);
        return -1;
    }
    return client;
}

// The event loop a connection needs, for one test.
struct Application {
    // QCoreApplication keeps references to argc and argv, so they must outlive it: these members
    // stand before Instance and are destroyed after it. Name has room for nine letters and the
    // closing NUL.
    int Argc = 1;
    char Name[10] = "app_tests";
    char* Argv[2] = {Name, nullptr};
    QCoreApplication Instance{Argc, Argv};
};

} // namespace

TEST(ServiceConnection, AClientThatReadsNothingIsLetGoOnceAMebibyteWaitsForIt) {
    Application application;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const int client = ConnectWithoutReading(server.serverPort());
    ASSERT_GE(client, 0);
    ASSERT_TRUE(RunEventLoopUntil([&] { return server.hasPendingConnections(); }));
    ServiceConnection connection(server.nextPendingConnection(), {}, {}, nullptr);

    const QByteArray message(8192, 'x');
    qint64 sent = 0;
    // The limit of 64 MiB makes the test fail rather than run forever if the connection is never
    // dropped. Events are processed on each pass so that the socket can write and the closing can
    // be noticed.
    while (connection.IsOpen() && sent < 64 * 1024 * 1024) {
        connection.SendText(message);
        sent += message.size();
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(connection.IsOpen()) << "still open after " << sent << " bytes";
    // What the kernel's buffers took also counts in sent, so the total must be above the limit:
    // 128 messages of 8192 bytes make exactly one mebibyte, and more than that are needed.
    EXPECT_GT(sent, kMaxUnsentBytes) << "let go before a mebibyte was waiting";
    close(client);
}

// The pongs to a client that pings and never reads count the same.
TEST(ServiceConnection, AClientThatPingsAndReadsNothingIsLetGoOnceAMebibyteWaitsForIt) {
    Application application;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const int client = ConnectWithoutReading(server.serverPort());
    ASSERT_GE(client, 0);
    ASSERT_TRUE(RunEventLoopUntil([&] { return server.hasPendingConnections(); }));
    ServiceConnection connection(server.nextPendingConnection(), {}, {}, nullptr);

    // Opcode 0x9 is a ping, and 125 bytes is the largest payload a control frame may carry. A pong
    // repeats the payload, so each ping makes the service queue at least as much.
    const QByteArray ping = ClientFrame(true, 0x9, QByteArray(125, 'p'));
    qint64 pinged = 0;
    while (connection.IsOpen() && pinged < 64 * 1024 * 1024) {
        // A blocking send would hang here once the buffers are full, since the service runs on
        // this same thread. Only pings sent whole are counted, by payload: it takes 8389 of them
        // to pass a mebibyte.
        if (send(client, ping.constData(), static_cast<std::size_t>(ping.size()), MSG_DONTWAIT) ==
            ping.size()) {
            pinged += 125;
        }
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(connection.IsOpen()) << "still open after pongs for " << pinged << " bytes";
    EXPECT_GT(pinged, kMaxUnsentBytes) << "let go before a mebibyte was waiting";
    close(client);
}
