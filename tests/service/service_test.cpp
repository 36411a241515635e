// The local service beside the real window: real pcscd, the virtual card,
// WebSocket clients in the test.

#include "app/command_line.h"
#include "card/card_transaction.h"
#include "output/card_json.h"
#include "service/local_service.h"
#include "tests/support/raw_websocket.h"
#include "tests/support/sample_card.h"
#include "tests/support/service_client.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_card.h"
#include "tests/windows/main_window_fixture.h"

#include <QJsonArray>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <unistd.h>

namespace {

const QString kOrigin = QStringLiteral("http://counter.example:8080");

class ServiceTest : public MainWindowTest {
protected:
    // The window with the service as the program starts it, on a free port.
    void OpenWithService(const std::string& main, const std::string& service) {
        Port = FreePort();
        WriteSettings(main + "[CONFIG]\r\nPATH=" + DataPath() +
                      "\r\n[SERVICE]\r\nPORT=" + std::to_string(Port) +
                      "\r\nORIGINS=" + kOrigin.toStdString() + "\r\n" + service);
        Open();
        Service = StartLocalService(SettingsPath(), true, Window->Engine());
        ASSERT_NE(Service, nullptr);
    }

    void TearDown() override {
        Service.reset();
        MainWindowTest::TearDown();
    }

    std::unique_ptr<ServiceClient> Connect(const QString& origin = {}, const QString& query = {}) {
        auto client = std::make_unique<ServiceClient>(Port, origin, query);
        EXPECT_TRUE(RunEventLoopUntil([&] {
            return client->Socket.state() == QAbstractSocket::ConnectedState || client->Closed;
        }));
        return client;
    }

    QString ProgramToken() const {
        return QString::fromStdString(ReadServiceSettings(SettingsPath()).Value.PROGRAMTOKEN);
    }

    QStringList Records() const {
        return QString::fromStdString(ReadBytes(DataPath() + "/KORAVEN/Data.txt"))
            .split("\r\n", Qt::SkipEmptyParts)
            .mid(1);
    }

    quint16 Port = 0;
    std::unique_ptr<LocalService> Service;
};

const std::string kAutomatic = "[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\nPICTURE=1\r\n";

// The read messages of a client in order, without the progress steps.
QStringList ReadEvents(const ServiceClient& client) {
    QStringList types = client.Types();
    types.removeAll("read.progress");
    return types;
}

QList<int> Steps(const ServiceClient& client, const QString& stage) {
    QList<int> steps;
    for (const QJsonObject& message : client.Messages) {
        if (message["type"] == "read.progress" && message["stage"] == stage) {
            steps.append(message["step"].toInt());
        }
    }
    return steps;
}

} // namespace

TEST_F(ServiceTest, TwoClientsFollowAReadWithTheValuesTheWindowShows) {
    ASSERT_NO_FATAL_FAILURE(OpenWithService(kAutomatic, ""));
    EXPECT_EQ(StartLocalService(SettingsPath(), false, Window->Engine()), nullptr)
        << "off without ENABLED=1 or --service";
    const CommandLine line = ParseCommandLine({"koraven", "--service", "--no-splash"});
    EXPECT_TRUE(line.Service && line.NoSplash && line.Error.empty());
    auto browser = Connect(kOrigin);
    // No Origin: a program, not a web page; it gives the token the program
    // made when it turned the service on.
    auto program = Connect({}, "token=" + ProgramToken());
    ASSERT_TRUE(browser->WaitFor("hello"));
    ASSERT_TRUE(program->WaitFor("hello"));
    const QJsonObject hello = browser->First("hello");
    EXPECT_EQ(hello["protocol"].toInt(), 1);
    EXPECT_FALSE(hello["programVersion"].toString().isEmpty());
    EXPECT_EQ(hello["readers"].toArray().toVariantList(),
              (QVariantList{"Virtual PCD 00 00", "Virtual PCD 00 01"}));

    VirtualCard card("somchai");
    ASSERT_TRUE(browser->WaitFor("read.completed")) << browser->Types().join(' ').toStdString();
    ASSERT_TRUE(program->WaitFor("read.completed"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return Control<QToolBar>("TBar")->isEnabled(); }));

    for (const ServiceClient* client : {browser.get(), program.get()}) {
        EXPECT_EQ(ReadEvents(*client),
                  (QStringList{"hello", "card.inserted", "read.started", "read.completed"}));
        EXPECT_EQ(Steps(*client, "data"), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(Steps(*client, "photo").size(), 21);
        EXPECT_EQ(client->First("read.progress")["of"].toInt(), 7);
        EXPECT_EQ(client->First("card.inserted")["reader"].toString(), "Virtual PCD 00 00");
        EXPECT_EQ(client->First("card.inserted")["atr"].toString(),
                  "3B 67 00 00 4B 52 56 43 41 52 44");
    }
    const QJsonObject shown = browser->First("read.completed")["card"].toObject();
    EXPECT_EQ(shown, program->First("read.completed")["card"].toObject());
    // The very read on show, field for field, and what its labels say.
    ASSERT_TRUE(Window->ShownRead());
    EXPECT_EQ(shown, CardJson(*Window->ShownRead(), true));
    EXPECT_EQ(shown["citizenId"].toString(), Control<QLabel>("lbNID")->text());
    EXPECT_EQ(shown["thaiFullName"].toString(), Control<QLabel>("lbTName")->text());
    EXPECT_EQ(shown["englishFullName"].toString(), Control<QLabel>("lbEName")->text());
    EXPECT_EQ(shown["cardStatus"].toString(), Control<QLabel>("lbCardStat")->text());
    EXPECT_EQ(shown["age"].toString() + " ปี", Control<QLabel>("lbAge")->text());
    EXPECT_EQ(shown["birthDateIso"].toString(), "1987-04-15");
    EXPECT_TRUE(shown["cidValid"].toBool());
    EXPECT_EQ(QByteArray::fromBase64(shown["photo"].toString().toLatin1()).toStdString(),
              CardFilePhoto("somchai"));
    EXPECT_EQ(Records().size(), 1);

    card.Pull();
    ASSERT_TRUE(browser->WaitFor("card.removed"));
    ASSERT_TRUE(program->WaitFor("card.removed"));
    EXPECT_EQ(program->First("card.removed")["reader"].toString(), "Virtual PCD 00 00");
}

TEST_F(ServiceTest, AReadRequestReadsAsTheButtonDoesInManualMode) {
    ASSERT_NO_FATAL_FAILURE(OpenWithService("[MAIN]\r\nAUTOSAVE=1\r\n", "PHOTO=0\r\n"));
    auto client = Connect({}, "token=" + ProgramToken());
    ASSERT_TRUE(client->WaitFor("hello"));
    VirtualCard card("malee");
    ASSERT_TRUE(client->WaitFor("card.inserted"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return Control<QPushButton>("btnStart")->isEnabled(); }));
    RunEventLoopFor(500);
    EXPECT_FALSE(client->Types().contains("read.started")) << "manual: no read by itself";

    client->Send(R"({"type":"read"})");
    ASSERT_TRUE(client->WaitFor("read.completed")) << client->Types().join(' ').toStdString();
    EXPECT_EQ(Control<QLabel>("lbTName")->text(), "นาง มาลี ศรีสุข");
    const QJsonObject card1 = client->First("read.completed")["card"].toObject();
    EXPECT_EQ(card1["thaiFullName"].toString(), "นาง มาลี ศรีสุข");
    EXPECT_FALSE(card1.contains("photo")) << "PHOTO=0";
    EXPECT_EQ(Records().size(), 1);

    // Until the user disconnects, the button cannot read again, nor can a page.
    client->Send(R"({"type":"read"})");
    ASSERT_TRUE(client->WaitFor("read.failed"));
    EXPECT_EQ(client->First("read.failed")["reason"].toString(), "refused");
    client->Send(R"({"type":"status"})");
    ASSERT_TRUE(client->WaitFor("status"));
    EXPECT_FALSE(client->First("status")["reading"].toBool());
    EXPECT_EQ(client->First("status")["readers"].toArray().size(), 2);
    EXPECT_EQ(Records().size(), 1);
}

TEST_F(ServiceTest, RefusedClientsGetNothingAndTheWindowReadsOn) {
    ASSERT_NO_FATAL_FAILURE(OpenWithService(kAutomatic, "TOKEN=s3cret-s3cret-s3cret\r\n"));
    const auto refusal = [](ServiceClient& client) {
        EXPECT_TRUE(client.WaitUntilClosed()) << client.Types().join(' ').toStdString();
        EXPECT_EQ(client.Types(), QStringList{"refused"});
        return client.First("refused")["reason"].toString();
    };
    // A page of another origin is turned away before any WebSocket: it
    // hears nothing, not even a refusal.
    auto wrongOrigin = Connect(QStringLiteral("http://evil.example"), "token=s3cret-s3cret-s3cret");
    EXPECT_TRUE(wrongOrigin->WaitUntilClosed());
    EXPECT_TRUE(wrongOrigin->Types().isEmpty());
    auto wrongToken = Connect(kOrigin, "token=guess");
    EXPECT_EQ(refusal(*wrongToken), "wrong token");
    auto noToken = Connect(kOrigin);
    noToken->Send(R"({"type":"status"})");
    EXPECT_EQ(refusal(*noToken), "token needed");
    auto wrongTokenMessage = Connect(kOrigin);
    wrongTokenMessage->Send(R"({"type":"token","token":"s3cret-s3cret-s3cre"})");
    EXPECT_EQ(refusal(*wrongTokenMessage), "wrong token");

    // Host names other than the loopback's are refused before any WebSocket.
    const QByteArray upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                               "Sec-WebSocket-Version: 13\r\n\r\n";
    const QByteArray port = QByteArray::number(Port);
    for (const QByteArray& host : {QByteArray("evil.example:") + port, QByteArray("127.0.0.1"),
                                   QByteArray("localhost:1") + port}) {
        EXPECT_EQ(RawHandshakeAnswer(Port, "GET /?token=s3cret-s3cret-s3cret HTTP/1.1\r\nHost: " +
                                               host + "\r\n" + upgrade),
                  "HTTP/1.1 403 Forbidden")
            << host.toStdString();
    }
    EXPECT_EQ(RawHandshakeAnswer(Port, "GET /?token=s3cret-s3cret-s3cret HTTP/1.1\r\n" + upgrade),
              "HTTP/1.1 403 Forbidden")
        << "no Host at all";
    for (const QByteArray& origin : {QByteArray("http://evil.example"), QByteArray("null")}) {
        EXPECT_EQ(RawHandshakeAnswer(
                      Port, "GET /?token=s3cret-s3cret-s3cret HTTP/1.1\r\nHost: localhost:" + port +
                                "\r\nOrigin: " + origin + "\r\n" + upgrade),
                  "HTTP/1.1 403 Forbidden")
            << origin.toStdString();
    }
    EXPECT_EQ(RawHandshakeAnswer(Port, "GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'x')),
              "HTTP/1.1 431 Request Header Fields Too Large");
    EXPECT_EQ(
        RawHandshakeAnswer(Port, "GET /?token=s3cret-s3cret-s3cret HTTP/1.1\r\nHost: "
                                 "localhost:" +
                                     port + "\r\n" +
                                     QByteArray(upgrade).replace("Version: 13", "Version: 8")),
        "HTTP/1.1 426 Upgrade Required");
    // A frame sent before the upgrade would be read before the limits apply.
    EXPECT_EQ(RawHandshakeAnswer(
                  Port, "GET /?token=s3cret-s3cret-s3cret HTTP/1.1\r\nHost: localhost:" + port +
                            "\r\n" + upgrade + "\x81\x85masks"),
              "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(RawHandshakeAnswer(
                  Port, "GET /?token=s3cret-s3cret-s3cret HTTP/1.1\r\nHost: localhost:" + port +
                            "\r\n" + upgrade),
              "HTTP/1.1 101 Switching Protocols");

    // Admitted by the token in a first message; then the limits.
    auto tooLarge = Connect(kOrigin);
    tooLarge->Send(R"({"type":"token","token":"s3cret-s3cret-s3cret"})");
    ASSERT_TRUE(tooLarge->WaitFor("hello"));
    tooLarge->Send(QString(kMaxMessageBytes + 1, 'x'));
    EXPECT_TRUE(tooLarge->WaitUntilClosed());
    EXPECT_EQ(tooLarge->Socket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);

    auto flood = Connect(kOrigin, "token=s3cret-s3cret-s3cret");
    ASSERT_TRUE(flood->WaitFor("hello"));
    for (int message = 0; message < 1000; ++message) {
        flood->Send(R"({"type":"status"})");
    }
    EXPECT_TRUE(flood->WaitUntilClosed());
    EXPECT_EQ(flood->First("refused")["reason"].toString(), "too many messages");
    EXPECT_LE(flood->Types().count("status"), kMaxFramesPerSecond);

    auto malformed = Connect(kOrigin, "token=s3cret-s3cret-s3cret");
    ASSERT_TRUE(malformed->WaitFor("hello"));
    for (const char* text : {"{not json", "[1,2]", R"({"type":"apdu","command":"00A4"})"}) {
        malformed->Send(text);
    }
    ASSERT_TRUE(malformed->WaitFor("error", 3));
    EXPECT_EQ(malformed->First("error")["reason"].toString(), "malformed message");
    EXPECT_EQ(malformed->Messages.last()["reason"].toString(), "unknown request");
    EXPECT_FALSE(malformed->Closed);

    // None of it touched the window: the next card is read, logged and sent.
    VirtualCard card("somchai");
    ASSERT_TRUE(malformed->WaitFor("read.completed"));
    EXPECT_EQ(Control<QLabel>("lbTName")->text(), "นาย สมชาย ใจดี");
    EXPECT_EQ(Records().size(), 1);
    EXPECT_TRUE(wrongOrigin->Types().isEmpty());
    for (const auto* refused : {wrongToken.get(), noToken.get()}) {
        EXPECT_EQ(refused->Types(), QStringList{"refused"});
    }
}

// A client that must give a token hears nothing of a read until it has, and
// one that stays silent gives its place back; after five wrong tokens even
// the right one is not compared for a while.
TEST_F(ServiceTest, TokensAreAskedForInTimeAndCannotBeGuessed) {
    ASSERT_NO_FATAL_FAILURE(OpenWithService(kAutomatic, "TOKEN=s3cret-s3cret-s3cret\r\n"));
    auto silent = Connect(kOrigin);
    auto admitted = Connect(kOrigin, "token=s3cret-s3cret-s3cret");
    ASSERT_TRUE(admitted->WaitFor("hello"));
    {
        VirtualCard card("somchai");
        ASSERT_TRUE(admitted->WaitFor("read.completed"));
    }
    EXPECT_TRUE(silent->WaitUntilClosed());
    EXPECT_EQ(silent->Types(), QStringList{"refused"}) << "no read message reached it";
    EXPECT_EQ(silent->First("refused")["reason"].toString(), "token needed");

    for (int guess = 0; guess < kWrongTokensAllowed; ++guess) {
        auto guesser = Connect({}, "token=guess" + QString::number(guess));
        ASSERT_TRUE(guesser->WaitUntilClosed());
        EXPECT_EQ(guesser->First("refused")["reason"].toString(), "wrong token");
    }
    auto rightTooSoon = Connect({}, "token=s3cret-s3cret-s3cret");
    ASSERT_TRUE(rightTooSoon->WaitUntilClosed());
    EXPECT_EQ(rightTooSoon->Types(), QStringList{"refused"});
    EXPECT_EQ(rightTooSoon->First("refused")["reason"].toString(), "too many wrong tokens");
    EXPECT_EQ(admitted->Types().count("refused"), 0) << "an admitted client stays";
}

// With no TOKEN set the program makes one for programs and keeps it in the
// settings file, which becomes the user's alone; pages of an allowed origin
// need none. A TOKEN too short to protect anything keeps the service off.
TEST_F(ServiceTest, ProgramsNeedATokenEvenWhenNoneIsSet) {
    ASSERT_NO_FATAL_FAILURE(OpenWithService(kAutomatic, ""));
    const QString token = ProgramToken();
    EXPECT_EQ(token.size(), 32) << "128 bits as hex digits";
    EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(SettingsPath()).permissions()) & 0777U,
              0600U);
    auto page = Connect(kOrigin);
    ASSERT_TRUE(page->WaitFor("hello"));
    auto program = Connect({}, "token=" + token);
    ASSERT_TRUE(program->WaitFor("hello"));
    auto stranger = Connect();
    stranger->Send(R"({"type":"status"})");
    ASSERT_TRUE(stranger->WaitUntilClosed());
    EXPECT_EQ(stranger->Types(), QStringList{"refused"});
    EXPECT_EQ(stranger->First("refused")["reason"].toString(), "token needed");

    Service.reset();
    Service = StartLocalService(SettingsPath(), true, Window->Engine());
    EXPECT_EQ(ProgramToken(), token) << "kept from run to run";

    Service.reset();
    WriteSettings("[SERVICE]\r\nPORT=" + std::to_string(Port) + "\r\nTOKEN=short\r\n");
    std::vector<QString> told;
    Service = StartLocalService(SettingsPath(), true, Window->Engine(),
                                [&told](const QString& line) { told.push_back(line); });
    EXPECT_EQ(Service, nullptr);
    EXPECT_EQ(told, std::vector<QString>{"The service's TOKEN has fewer than 16 characters and "
                                         "protects nothing: the local service is off."});
}

// Admitted clients are pinged; one that answers nothing (no message, no
// pong) for three pings gives its place back, while a page, whose browser
// answers pings by itself, stays.
TEST_F(ServiceTest, ASilentClientIsClosedAndAnAnsweringOneStays) {
    ASSERT_NO_FATAL_FAILURE(OpenWithService(kAutomatic, ""));
    Service.reset();
    constexpr int pingMs = 200;
    Service = std::make_unique<LocalService>(ReadServiceSettings(SettingsPath()).Value,
                                             Window->Engine(), pingMs);
    ASSERT_TRUE(Service->Listen().empty());
    auto page = Connect(kOrigin);
    ASSERT_TRUE(page->WaitFor("hello"));

    QTcpSocket silent; // does the handshake, then never reads nor answers
    silent.connectToHost(QHostAddress::LocalHost, Port);
    ASSERT_TRUE(silent.waitForConnected(5000));
    silent.write(
        "GET / HTTP/1.1\r\nHost: localhost:" + QByteArray::number(Port) +
        "\r\nOrigin: " + kOrigin.toUtf8() +
        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    ASSERT_TRUE(RunEventLoopUntil([&] { return Service->AdmittedClients() == 2; }));
    EXPECT_TRUE(RunEventLoopUntil(
        [&] { return silent.state() == QAbstractSocket::UnconnectedState; }, 10 * pingMs * 3));
    EXPECT_EQ(Service->AdmittedClients(), 1);
    RunEventLoopFor(pingMs * 5);
    EXPECT_FALSE(page->Closed);
}

// Loopback does not separate the users of one computer: a program of
// another user hears nothing, not even a refusal, while the same request
// from this user's program is upgraded.
TEST_F(ServiceTest, AProgramOfAnotherUserHearsNothing) {
    if (::getuid() != 0) {
        GTEST_SKIP() << "running a client as another user needs root";
    }
    ASSERT_NO_FATAL_FAILURE(OpenWithService(kAutomatic, ""));
    const QString user = QStringLiteral("koraven-test-other");
    QProcess::execute("useradd", {"--system", "--no-create-home", user});
    const QString script = QStringLiteral(
        "import socket, sys\n"
        "s = socket.create_connection(('127.0.0.1', int(sys.argv[1])))\n"
        "s.sendall(('GET / HTTP/1.1\\r\\nHost: localhost:%s\\r\\nUpgrade: websocket\\r\\n'\n"
        "  'Connection: Upgrade\\r\\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\\r\\n'\n"
        "  'Sec-WebSocket-Version: 13\\r\\n\\r\\n' % sys.argv[1]).encode())\n"
        "s.settimeout(5)\n"
        "try:\n"
        "    data = s.recv(12)\n"
        "except ConnectionResetError:\n"
        "    data = b'reset'\n"
        "except socket.timeout:\n"
        "    data = b'timeout'\n"
        "sys.stdout.write(data.decode('latin-1'))\n");
    const auto answerAs = [&](const QStringList& runAs) {
        QProcess client;
        client.start(runAs.first(),
                     runAs.mid(1) + QStringList{"python3", "-c", script, QString::number(Port)});
        RunEventLoopUntil([&] { return client.state() == QProcess::NotRunning; }, 20000);
        return QString::fromLatin1(client.readAllStandardOutput());
    };
    const QString other = answerAs({"runuser", "-u", user, "--"});
    const QString same = answerAs({"env"});
    QProcess::execute("userdel", {user});
    EXPECT_TRUE(other.isEmpty() || other == "reset") << other.toStdString();
    EXPECT_EQ(same, "HTTP/1.1 101");
}

// Another program on the port could pose as the service: each address that
// cannot be had is said, and with neither the service is off.
TEST_F(ServiceTest, APortThatCannotBeHadIsSaidForEachAddress) {
    ASSERT_NO_FATAL_FAILURE(OpenWithService(kAutomatic, ""));
    Service.reset();
    QTcpServer squatter4;
    ASSERT_TRUE(squatter4.listen(QHostAddress::LocalHost, Port));
    std::vector<QString> told;
    const auto tell = [&told](const QString& line) { told.push_back(line); };
    Service = StartLocalService(SettingsPath(), true, Window->Engine(), tell);
    ASSERT_EQ(told.size(), 2U);
    EXPECT_TRUE(told[0].startsWith("The allowed origin " + kOrigin + " is plain http"))
        << "the test's origin is another machine's";
    EXPECT_TRUE(told[1].startsWith(
        QStringLiteral("The local service cannot listen on 127.0.0.1:%1 (").arg(Port)))
        << told[1].toStdString();
    EXPECT_TRUE(told[1].endsWith("another program may hold the port and pose as the service."));
    EXPECT_NE(Service, nullptr) << "::1 was free";

    Service.reset();
    told.clear();
    QTcpServer squatter6;
    ASSERT_TRUE(squatter6.listen(QHostAddress::LocalHostIPv6, Port));
    Service = StartLocalService(SettingsPath(), true, Window->Engine(), tell);
    EXPECT_EQ(Service, nullptr);
    ASSERT_EQ(told.size(), 4U);
    EXPECT_TRUE(told[2].startsWith(
        QStringLiteral("The local service cannot listen on [::1]:%1 (").arg(Port)));
    EXPECT_EQ(told[3], "The local service is off.");
}

// Connections that never finish their request, and programs that never
// give their token, have places of their own: however many there are, a
// page still gets in, and the admitted pages follow the read.
TEST_F(ServiceTest, SilentConnectionsTakeNoPlaceOfAPage) {
    ASSERT_NO_FATAL_FAILURE(OpenWithService(kAutomatic, ""));
    auto early = Connect(kOrigin);
    ASSERT_TRUE(early->WaitFor("hello"));
    // A few at a time, so that the service takes each in before the next.
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int connection = 0; connection < 70; ++connection) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->connectToHost(QHostAddress::LocalHost, Port);
        RunEventLoopFor(connection % 10 == 9 ? 20 : 0);
    }
    const auto closedCount = [](const auto& connections, const auto& closed) {
        return std::count_if(connections.begin(), connections.end(),
                             [&](const auto& connection) { return closed(*connection); });
    };
    const auto unconnected = [](const QTcpSocket& socket) {
        return socket.state() == QAbstractSocket::UnconnectedState;
    };
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return closedCount(silent, unconnected) >= 70 - kMaxUnfinishedHeads;
    })) << "the head places are full";
    std::vector<std::unique_ptr<ServiceClient>> owing;
    for (int connection = 0; connection < 20; ++connection) {
        owing.push_back(std::make_unique<ServiceClient>(Port));
        RunEventLoopFor(connection % 10 == 9 ? 20 : 0);
    }
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return closedCount(owing, [](const ServiceClient& client) { return client.Closed; }) >=
               20 - kMaxAwaitingToken;
    })) << "the token places are full";

    auto late = Connect(kOrigin);
    ASSERT_TRUE(late->WaitFor("hello", 1, 2000)) << "in before the silent ones' deadlines";
    VirtualCard card("somchai");
    for (ServiceClient* page : {early.get(), late.get()}) {
        ASSERT_TRUE(page->WaitFor("read.completed"));
        EXPECT_EQ(page->First("read.completed")["card"].toObject()["thaiFullName"].toString(),
                  "นาย สมชาย ใจดี");
    }
    EXPECT_EQ(Service->AdmittedClients(), 2);
    for (const auto& client : owing) {
        EXPECT_FALSE(client->Types().contains("read.completed"));
    }
}

// Every frame counts toward a client's limit, pings and the fragments of an
// unfinished message as much as whole messages, and a frame a client did
// not mask breaks the protocol: the sender is closed while the read goes
// on and completes for the page.
TEST_F(ServiceTest, FloodsAndUnmaskedFramesCloseTheirSenderWhileTheReadGoesOn) {
    ASSERT_NO_FATAL_FAILURE(OpenWithService(kAutomatic, ""));
    auto page = Connect(kOrigin);
    ASSERT_TRUE(page->WaitFor("hello"));
    bool ponged = false;
    QObject::connect(&page->Socket, &QWebSocket::pong, [&ponged] { ponged = true; });
    page->Socket.ping();
    EXPECT_TRUE(RunEventLoopUntil([&] { return ponged; })) << "a ping is answered";

    const auto repeated = [](const QByteArray& frame, int times) {
        QByteArray frames;
        for (int time = 0; time < times; ++time) {
            frames += frame;
        }
        return frames;
    };
    const struct {
        const char* Case;
        QByteArray Frames;
        int Code;
    } cases[] = {
        {"a ping flood", repeated(ClientFrame(true, 0x9, ""), 200), 1008},
        {"a flood of empty fragments",
         ClientFrame(false, 0x1, "{") + repeated(ClientFrame(false, 0x0, ""), 200), 1008},
        {"an unmasked frame", ClientFrame(true, 0x1, R"({"type":"status"})", false), 1002},
    };
    const QByteArray target = "/?token=" + ProgramToken().toUtf8();
    VirtualCard card("somchai");
    ASSERT_TRUE(page->WaitFor("read.started"));
    for (const auto& c : cases) {
        RawWebSocket sender(Port, target);
        ASSERT_TRUE(sender.WaitForHello()) << c.Case;
        sender.Write(c.Frames);
        EXPECT_TRUE(sender.WaitUntilClosed()) << c.Case;
        EXPECT_EQ(sender.CloseCode(), c.Code) << c.Case;
    }
    ASSERT_TRUE(page->WaitFor("read.completed"));
    EXPECT_EQ(page->First("read.completed")["card"].toObject()["thaiFullName"].toString(),
              "นาย สมชาย ใจดี");
    EXPECT_FALSE(page->Closed);
    EXPECT_EQ(Records().size(), 1);
    EXPECT_EQ(Service->AdmittedClients(), 1);
}

TEST_F(ServiceTest, AHundredClientsAndOneLeavingMidReadDoNotDisturbTheRead) {
    ASSERT_NO_FATAL_FAILURE(OpenWithService(kAutomatic, ""));
    std::vector<std::unique_ptr<ServiceClient>> clients;
    for (int client = 0; client < 100; ++client) {
        clients.push_back(std::make_unique<ServiceClient>(Port, kOrigin));
    }
    const auto count = [&](const auto& holds) {
        return std::count_if(clients.begin(), clients.end(),
                             [&](const auto& client) { return holds(*client); });
    };
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return count([](const ServiceClient& c) {
                   return c.Types().contains("hello") || c.Closed;
               }) == 100;
    }));
    EXPECT_EQ(count([](const ServiceClient& c) { return c.Types().contains("hello"); }),
              kMaxServiceClients);
    EXPECT_EQ(Service->AdmittedClients(), kMaxServiceClients);

    // One admitted client goes away in the middle of the data stage.
    ServiceClient* leaving = clients.front().get();
    QObject::connect(&Window->Engine(), &ReadingEngine::ReadProgress,
                     [&](const QString&, int step, int) {
                         if (step == 3) {
                             leaving->Socket.abort();
                         }
                     });
    VirtualCard card("somchai");
    ServiceClient* staying = clients[1].get();
    ASSERT_TRUE(staying->WaitFor("read.completed"));
    RunEventLoopFor(200);
    EXPECT_EQ(count([](const ServiceClient& c) { return c.Types().contains("read.completed"); }),
              kMaxServiceClients - 1);
    EXPECT_EQ(Control<QLabel>("lbTName")->text(), "นาย สมชาย ใจดี");
    EXPECT_EQ(Records().size(), 1);
    EXPECT_EQ(Service->AdmittedClients(), kMaxServiceClients - 1);
}

// While another program holds the card, a read asked for waits for it away
// from the thread that serves the pages: another client's pings are answered
// all the while, the window says it waits, and the read ends with the
// sentence. Once the card is let go it is read.
TEST_F(ServiceTest, WhileAnotherProgramHoldsTheCardThePagesAreStillAnswered) {
    ASSERT_NO_FATAL_FAILURE(OpenWithService("[MAIN]\r\nAUTOSAVE=1\r\n", "PHOTO=0\r\n"));
    auto asker = Connect({}, "token=" + ProgramToken());
    auto pinger = Connect({}, "token=" + ProgramToken());
    ASSERT_TRUE(asker->WaitFor("hello"));
    ASSERT_TRUE(pinger->WaitFor("hello"));
    VirtualCard card("malee");
    ASSERT_TRUE(RunEventLoopUntil([&] { return Control<QPushButton>("btnStart")->isEnabled(); }));

    TPCSCRaw raw;
    ASSERT_TRUE(raw.Load());
    TPCSCReader otherProgram(pcsc_service::kReader0, raw);
    ASSERT_EQ(otherProgram.Connect(scard::SHARE_SHARED), scard::S_SUCCESS);
    ASSERT_EQ(otherProgram.BeginTransaction(), scard::S_SUCCESS);

    int pings = 0;
    int pongsWhileHeld = 0;
    quint64 worst = 0;
    QObject::connect(&pinger->Socket, &QWebSocket::pong, [&](quint64 elapsed) {
        worst = std::max(worst, elapsed);
        if (!asker->Types().contains("read.failed")) {
            ++pongsWhileHeld;
        }
    });
    QTimer pinging;
    QObject::connect(&pinging, &QTimer::timeout, [&] {
        ++pings;
        pinger->Socket.ping();
    });
    pinging.start(200); // well within the rate a client may send at
    asker->Send(R"({"type":"read"})");
    ASSERT_TRUE(asker->WaitFor("read.failed"));
    pinging.stop();
    EXPECT_EQ(asker->First("read.failed")["message"].toString().toStdString(), kCardHeldElsewhere);
    EXPECT_TRUE(
        LogLines().contains("Another program holds the card: waiting for it to let the card go."))
        << Log();
    EXPECT_GE(pongsWhileHeld, pings / 2) << "pings were answered while the card was held";
    std::printf("worst ping while another program held the card: %llu ms (%d pings)\n",
                static_cast<unsigned long long>(worst), pings);

    otherProgram.EndTransaction(scard::LEAVE_CARD);
    otherProgram.Disconnect(scard::LEAVE_CARD);
    asker->Send(R"({"type":"read"})");
    ASSERT_TRUE(asker->WaitFor("read.completed")) << asker->Types().join(' ').toStdString();
    EXPECT_EQ(asker->First("read.completed")["reader"].toString().toStdString(),
              pcsc_service::kReader0);
}
