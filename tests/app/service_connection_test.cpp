// One WebSocket client of the local service on a real loopback connection.

#include "app/service_checks.h"
#include "app/service_connection.h"
#include "tests/support/qt_wait.h"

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
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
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

} // namespace

TEST(ServiceConnection, AClientThatReadsNothingIsLetGoOnceAMebibyteWaitsForIt) {
    int argc = 1;
    char name[] = "app_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const int client = ConnectWithoutReading(server.serverPort());
    ASSERT_GE(client, 0);
    ASSERT_TRUE(RunEventLoopUntil([&] { return server.hasPendingConnections(); }));
    ServiceConnection connection(server.nextPendingConnection(), {}, {}, nullptr);

    const QByteArray message(8192, 'x');
    qint64 sent = 0;
    while (connection.IsOpen() && sent < 64 * 1024 * 1024) {
        connection.SendText(message);
        sent += message.size();
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(connection.IsOpen()) << "still open after " << sent << " bytes";
    EXPECT_GT(sent, kMaxUnsentBytes) << "let go before a mebibyte was waiting";
    close(client);
}
