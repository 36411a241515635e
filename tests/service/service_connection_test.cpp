// One WebSocket client of the local service on a real loopback connection.

#include "service/service_checks.h"
#include "service/service_connection.h"
#include "tests/support/qt_wait.h"
#include "tests/support/raw_websocket.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>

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

// A connection of the service to a client that never reads, with the event
// loop it needs; Feed is called until the connection is let go (or 64 MiB
// have gone out) and tells how many bytes it made the service send.
class UnreadClient : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Server.listen(QHostAddress::LocalHost));
        Client = ConnectWithoutReading(Server.serverPort());
        ASSERT_GE(Client, 0);
        ASSERT_TRUE(RunEventLoopUntil([&] { return Server.hasPendingConnections(); }));
        Connection = std::make_unique<ServiceConnection>(Server.nextPendingConnection(), QString(),
                                                         QUrl(), nullptr);
    }
    void TearDown() override { close(Client); }

    void FeedUntilLetGo(const std::function<qint64()>& feed) {
        qint64 sent = 0;
        while (Connection->IsOpen() && sent < 64 * 1024 * 1024) {
            sent += feed();
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(Connection->IsOpen()) << "still open after " << sent << " bytes";
        EXPECT_GT(sent, kMaxUnsentBytes) << "let go before a mebibyte was waiting";
    }

    int Argc = 1;
    char Name[10] = "app_tests";
    char* Argv[2] = {Name, nullptr};
    QCoreApplication Application{Argc, Argv};
    QTcpServer Server;
    int Client = -1;
    std::unique_ptr<ServiceConnection> Connection;
};

} // namespace

TEST_F(UnreadClient, IsLetGoOnceAMebibyteWaitsForIt) {
    const QByteArray message(8192, 'x');
    FeedUntilLetGo([&] {
        Connection->SendText(message);
        return message.size();
    });
}

// The pongs to a client that pings and never reads count the same.
TEST_F(UnreadClient, ThatPingsIsLetGoOnceAMebibyteOfPongsWaitsForIt) {
    const QByteArray ping = ClientFrame(true, 0x9, QByteArray(125, 'p'));
    FeedUntilLetGo([&]() -> qint64 {
        const bool sent = send(Client, ping.constData(), static_cast<std::size_t>(ping.size()),
                               MSG_DONTWAIT) == ping.size();
        return sent ? 125 + 2 : 0; // each pong: the payload and its header
    });
}
