// The local service on the reading engine alone, as the service without a
// window runs it: the stand-in PC/SC library plays the card, no reader, no
// display. Who may connect, how long, how much; WebSocket clients in the test.

#include "reading/reading_engine.h"
#include "reading/settings_read_host.h"
#include "tests/support/card_file.h"
#include "tests/support/fake_pcsc_control.h"
#include "tests/support/raw_websocket.h"
#include "tests/support/service_fixture.h"
#include "tests/support/temp_folder.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace {

const QString& kOrigin = kServiceOrigin;
const std::string kAutomatic = "[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\nPICTURE=1\r\n";
const std::string kReader = "Reader 0";

// The engine as the service without a window runs it, over the stand-in
// PC/SC library with one reader.
class EngineAlone : public testing::Test {
protected:
    std::string DataPath() const { return Folder.Path().string(); }
    std::string SettingsPath() const { return DataPath() + "/koraven.INI"; }
    void WriteSettings(const std::string& text) {
        std::ofstream(SettingsPath(), std::ios::binary) << text;
    }

    void OpenProgram() {
        Fake.SetReaders({kReader});
        Host = std::make_unique<SettingsReadHost>(SettingsPath());
        Reading = std::make_unique<ReadingEngine>(SettingsPath(), *Host, Fake.Path());
        Reading->SetWaits({20, 10});
        Reading->Start();
        ASSERT_TRUE(RunEventLoopUntil([&] { return Reading->ReaderNames().size() == 1; }));
    }
    ReadingEngine& Engine() { return *Reading; }

    // A sample card, played into the reader.
    void InsertCard(const char* name) { ASSERT_TRUE(Fake.InsertCard(kReader, CardFile(name))); }

    void TearDown() override {
        Reading.reset();
        Host.reset();
    }

    TempFolder Folder;
    FakePcscControl Fake;
    std::unique_ptr<SettingsReadHost> Host;
    std::unique_ptr<ReadingEngine> Reading;
};

using ServiceAlone = ServiceFixture<EngineAlone>;

} // namespace

// A client that must give a token hears nothing of a read until it has, and
// one that stays silent gives its place back; after five wrong tokens even
// the right one is not compared for a while.
TEST_F(ServiceAlone, TokensAreAskedForInTimeAndCannotBeGuessed) {
    ASSERT_NO_FATAL_FAILURE(OpenWithService(kAutomatic, "TOKEN=s3cret-s3cret-s3cret\r\n"));
    auto silent = Connect(kOrigin);
    auto admitted = Connect(kOrigin, "token=s3cret-s3cret-s3cret");
    ASSERT_TRUE(admitted->WaitFor("hello"));
    {
        InsertCard("somchai");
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
TEST_F(ServiceAlone, ProgramsNeedATokenEvenWhenNoneIsSet) {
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
    Service = StartLocalService(SettingsPath(), true, Engine());
    EXPECT_EQ(ProgramToken(), token) << "kept from run to run";

    Service.reset();
    WriteSettings("[SERVICE]\r\nPORT=" + std::to_string(Port) + "\r\nTOKEN=short\r\n");
    std::vector<QString> told;
    Service = StartLocalService(SettingsPath(), true, Engine(),
                                [&told](const QString& line) { told.push_back(line); });
    EXPECT_EQ(Service, nullptr);
    EXPECT_EQ(told, std::vector<QString>{"The service's TOKEN has fewer than 16 characters and "
                                         "protects nothing: the local service is off."});
}

// Admitted clients are pinged; one that answers nothing (no message, no
// pong) for three pings gives its place back, while a page, whose browser
// answers pings by itself, stays.
TEST_F(ServiceAlone, ASilentClientIsClosedAndAnAnsweringOneStays) {
    ASSERT_NO_FATAL_FAILURE(OpenWithService(kAutomatic, ""));
    Service.reset();
    constexpr int pingMs = 200;
    Service =
        std::make_unique<LocalService>(ReadServiceSettings(SettingsPath()).Value, Engine(), pingMs);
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
TEST_F(ServiceAlone, AProgramOfAnotherUserHearsNothing) {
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
TEST_F(ServiceAlone, APortThatCannotBeHadIsSaidForEachAddress) {
    ASSERT_NO_FATAL_FAILURE(OpenWithService(kAutomatic, ""));
    Service.reset();
    QTcpServer squatter4;
    ASSERT_TRUE(squatter4.listen(QHostAddress::LocalHost, Port));
    std::vector<QString> told;
    const auto tell = [&told](const QString& line) { told.push_back(line); };
    Service = StartLocalService(SettingsPath(), true, Engine(), tell);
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
    Service = StartLocalService(SettingsPath(), true, Engine(), tell);
    EXPECT_EQ(Service, nullptr);
    ASSERT_EQ(told.size(), 4U);
    EXPECT_TRUE(told[2].startsWith(
        QStringLiteral("The local service cannot listen on [::1]:%1 (").arg(Port)));
    EXPECT_EQ(told[3], "The local service is off.");
}

// Connections that never finish their request, and programs that never
// give their token, have places of their own: however many there are, a
// page still gets in, and the admitted pages follow the read.
TEST_F(ServiceAlone, SilentConnectionsTakeNoPlaceOfAPage) {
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
    InsertCard("somchai");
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
TEST_F(ServiceAlone, FloodsAndUnmaskedFramesCloseTheirSenderWhileTheReadGoesOn) {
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
    InsertCard("somchai");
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
