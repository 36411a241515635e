// The local service beside the real window, end to end: real pcscd, the
// virtual card, WebSocket clients in the test. The service's own rules run on
// the engine alone (service_alone_test.cpp).

#include "app/command_line.h"
#include "card/card_transaction.h"
#include "output/card_json.h"
#include "tests/support/sample_card.h"
#include "tests/support/service_fixture.h"
#include "tests/support/virtual_card.h"
#include "tests/windows/main_window_fixture.h"

#include <QJsonArray>
#include <QTimer>

namespace {

// A reference, so these tests stay on the origin the fixture uses and make no second string.
const QString& kOrigin = kServiceOrigin;

// The window with the service beside it.
class WindowProgram : public MainWindowTest {
protected:
    // Thin names over the window fixture for the template that takes this class below. Engine()
    // goes through Window, so the window must be open before it is called.
    void OpenProgram() { Open(); }
    ReadingEngine& Engine() { return Window->Engine(); }
};

using ServiceTest = ServiceFixture<WindowProgram>;

// With these settings a card is read as soon as it is inserted: the tests that use them send no
// read request, yet expect a read and one record. The manual tests leave AUTORUN out.
const std::string kAutomatic = "[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\nPICTURE=1\r\n";

// The read messages of a client in order, without the progress steps.
QStringList ReadEvents(const ServiceClient& client) {
    // The progress steps are taken out of a copy, since a read with a photo sends 28 of them (7 +
    // 21) and would swamp an exact comparison. Other repeated messages stay in the list, so a
    // second read.started still fails a test.
    QStringList types = client.Types();
    types.removeAll("read.progress");
    return types;
}

// Gives the step numbers of one stage in the order they arrived, so a skipped, repeated or swapped
// step shows up in the comparison. A message without a step counts as 0.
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
// Both clients connect before the card goes in, so each can be held to the whole sequence from
// hello to read.completed. The card is then compared three ways: client with client, client with
// the read the window keeps, and client with the labels.
TEST_F(ServiceTest, TwoClientsFollowAReadWithTheValuesTheWindowShows) {
    ASSERT_NO_FATAL_FAILURE(OpenWithService(kAutomatic, ""));
    // The false stands for a command line without the switch. A null result means that no second
    // service was started beside the one the fixture runs.
    EXPECT_EQ(StartLocalService(SettingsPath(), false, Window->Engine()), nullptr)
        << "off without ENABLED=1 or --service";
    // The first word is the program's own name, as in argv. Both switches must be taken in one go
    // and leave no error text.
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
    // Both readers are listed though no card is in yet: hello describes the readers, and cards are
    // told of by messages of their own.
    EXPECT_EQ(hello["readers"].toArray().toVariantList(),
              (QVariantList{"Virtual PCD 00 00", "Virtual PCD 00 01"}));

    // Making the card inserts it, and AUTORUN=1 starts the read. It must come after both hellos,
    // or a client could miss card.inserted.
    VirtualCard card("somchai");
    ASSERT_TRUE(browser->WaitFor("read.completed")) << browser->Types().join(' ').toStdString();
    ASSERT_TRUE(program->WaitFor("read.completed"));
    // The clients may hear of the end of the read before the window has finished its own work.
    // Waiting for the toolbar keeps the label and record checks below from running too early.
    ASSERT_TRUE(RunEventLoopUntil([&] { return Control<QToolBar>("TBar")->isEnabled(); }));

    for (const ServiceClient* client : {browser.get(), program.get()}) {
        // An exact list, so an extra, missing or misplaced message fails for either client.
        EXPECT_EQ(ReadEvents(*client),
                  (QStringList{"hello", "card.inserted", "read.started", "read.completed"}));
        // The data stage must count from 1 to 7 without a gap. For the photo only the number of
        // steps is checked. The first progress message of all says "of" 7, so the data stage comes
        // before the photo.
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
    // The true asks for the photo, which the service also sends here. Objects are compared whole,
    // so a field that only one side has fails the test, while the order of the keys does not
    // matter.
    EXPECT_EQ(shown, CardJson(*Window->ShownRead(), true));
    EXPECT_EQ(shown["citizenId"].toString(), Control<QLabel>("lbNID")->text());
    EXPECT_EQ(shown["thaiFullName"].toString(), Control<QLabel>("lbTName")->text());
    EXPECT_EQ(shown["englishFullName"].toString(), Control<QLabel>("lbEName")->text());
    EXPECT_EQ(shown["cardStatus"].toString(), Control<QLabel>("lbCardStat")->text());
    // The message carries the age without its unit; the label adds the Thai word for years, so the
    // test adds it before comparing.
    EXPECT_EQ(shown["age"].toString() + " ปี", Control<QLabel>("lbAge")->text());
    EXPECT_EQ(shown["birthDateIso"].toString(), "1987-04-15");
    EXPECT_TRUE(shown["cidValid"].toBool());
    // JSON has no type for bytes, so the picture travels as base64. Once decoded it must match the
    // picture in the card file byte for byte.
    EXPECT_EQ(QByteArray::fromBase64(shown["photo"].toString().toLatin1()).toStdString(),
              CardFilePhoto("somchai"));
    // Two clients followed the read, but the card was read and logged once, not once for each
    // client.
    EXPECT_EQ(Records().size(), 1);

    // Nobody asks about the card here: its removal is pushed to both clients.
    card.Pull();
    ASSERT_TRUE(browser->WaitFor("card.removed"));
    ASSERT_TRUE(program->WaitFor("card.removed"));
    EXPECT_EQ(program->First("card.removed")["reader"].toString(), "Virtual PCD 00 00");
}

TEST_F(ServiceTest, AReadRequestReadsAsTheButtonDoesInManualMode) {
    // Without AUTORUN the card waits for a request, and PHOTO=0 is there for the check that the
    // picture is left out.
    ASSERT_NO_FATAL_FAILURE(OpenWithService("[MAIN]\r\nAUTOSAVE=1\r\n", "PHOTO=0\r\n"));
    auto client = Connect({}, "token=" + ProgramToken());
    ASSERT_TRUE(client->WaitFor("hello"));
    VirtualCard card("malee");
    ASSERT_TRUE(client->WaitFor("card.inserted"));
    // An enabled button shows that the window has seen the card and could read it. Only from then
    // on does the silence checked next mean that the program is waiting for a request.
    ASSERT_TRUE(RunEventLoopUntil([&] { return Control<QPushButton>("btnStart")->isEnabled(); }));
    // That something does not happen can only be shown by waiting. The event loop has to run
    // meanwhile, or a read.started could not arrive and the check would pass for nothing.
    RunEventLoopFor(500);
    EXPECT_FALSE(client->Types().contains("read.started")) << "manual: no read by itself";

    client->Send(R"({"type":"read"})");
    ASSERT_TRUE(client->WaitFor("read.completed")) << client->Types().join(' ').toStdString();
    // The label has changed too, so the read asked for by a client ends up in the window like one
    // started there.
    EXPECT_EQ(Control<QLabel>("lbTName")->text(), "นาง มาลี ศรีสุข");
    const QJsonObject card1 = client->First("read.completed")["card"].toObject();
    EXPECT_EQ(card1["thaiFullName"].toString(), "นาง มาลี ศรีสุข");
    // The key itself is missing, rather than present with an empty text, so a client can test for
    // it.
    EXPECT_FALSE(card1.contains("photo")) << "PHOTO=0";
    EXPECT_EQ(Records().size(), 1);

    // Until the user disconnects, the button cannot read again, nor can a page.
    client->Send(R"({"type":"read"})");
    ASSERT_TRUE(client->WaitFor("read.failed"));
    EXPECT_EQ(client->First("read.failed")["reason"].toString(), "refused");
    // The same client can go on asking: a refused read is an answer, not the end of the
    // connection. The status then shows that the refused request left no read running.
    client->Send(R"({"type":"status"})");
    ASSERT_TRUE(client->WaitFor("status"));
    EXPECT_FALSE(client->First("status")["reading"].toBool());
    EXPECT_EQ(client->First("status")["readers"].toArray().size(), 2);
    // Still the one record of the first read; the refused request added none.
    EXPECT_EQ(Records().size(), 1);
}

TEST_F(ServiceTest, RefusedClientsGetNothingAndTheWindowReadsOn) {
    ASSERT_NO_FATAL_FAILURE(OpenWithService(kAutomatic, "TOKEN=s3cret-s3cret-s3cret\r\n"));
    // The list must be exactly one "refused", so a hello sent before the refusal would fail. The
    // checks are EXPECT because ASSERT returns without a value, which a lambda that returns a
    // string cannot do.
    const auto refusal = [](ServiceClient& client) {
        EXPECT_TRUE(client.WaitUntilClosed()) << client.Types().join(' ').toStdString();
        EXPECT_EQ(client.Types(), QStringList{"refused"});
        return client.First("refused")["reason"].toString();
    };
    // A page of another origin is turned away before any WebSocket: it
    // hears nothing, not even a refusal.
    auto wrongOrigin = Connect(QStringLiteral("http://evil.example"), "token=s3cret-s3cret-s3cret");
    // The token given here is the right one, so the origin alone turns the page away.
    EXPECT_TRUE(wrongOrigin->WaitUntilClosed());
    EXPECT_TRUE(wrongOrigin->Types().isEmpty());
    auto wrongToken = Connect(kOrigin, "token=guess");
    EXPECT_EQ(refusal(*wrongToken), "wrong token");
    // A client that gives no token in its address can still connect, but its first message has to
    // be the token. Anything else, here a status request, ends the connection.
    auto noToken = Connect(kOrigin);
    noToken->Send(R"({"type":"status"})");
    EXPECT_EQ(refusal(*noToken), "token needed");
    auto wrongTokenMessage = Connect(kOrigin);
    // This token is the right one less its last character: a matching beginning is not enough.
    wrongTokenMessage->Send(R"({"type":"token","token":"s3cret-s3cret-s3cre"})");
    EXPECT_EQ(refusal(*wrongTokenMessage), "wrong token");

    // Host names other than the loopback's are refused before any WebSocket.
    const QByteArray upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                               "Sec-WebSocket-Version: 13\r\n\r\n";
    const QByteArray port = QByteArray::number(Port);
    // A foreign name with the right port, the loopback without a port, and the loopback with a
    // wrong port: with port 50000 the last one says 150000. Name and port must both match.
    for (const QByteArray& host : {QByteArray("evil.example:") + port, QByteArray("127.0.0.1"),
                                   QByteArray("localhost:1") + port}) {
        // The token and the upgrade headers are right each time, which leaves the host as the only
        // ground for the 403.
        EXPECT_EQ(RawHandshakeAnswer(Port, "GET /?token=s3cret-s3cret-s3cret HTTP/1.1\r\nHost: " +
                                               host + "\r\n" + upgrade),
                  "HTTP/1.1 403 Forbidden")
            << host.toStdString();
    }
    EXPECT_EQ(RawHandshakeAnswer(Port, "GET /?token=s3cret-s3cret-s3cret HTTP/1.1\r\n" + upgrade),
              "HTTP/1.1 403 Forbidden")
        << "no Host at all";
    // Browsers send the word null as the origin of a page that has none of its own, such as a
    // sandboxed frame. It is refused like a foreign origin and not taken as a missing one, which
    // programs are allowed.
    for (const QByteArray& origin : {QByteArray("http://evil.example"), QByteArray("null")}) {
        EXPECT_EQ(RawHandshakeAnswer(
                      Port, "GET /?token=s3cret-s3cret-s3cret HTTP/1.1\r\nHost: localhost:" + port +
                                "\r\nOrigin: " + origin + "\r\n" + upgrade),
                  "HTTP/1.1 403 Forbidden")
            << origin.toStdString();
    }
    // The headers never reach their blank line, so the answer must come from the size alone,
    // without waiting for the rest.
    EXPECT_EQ(RawHandshakeAnswer(Port, "GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'x')),
              "HTTP/1.1 431 Request Header Fields Too Large");
    // The version is changed in a copy, since the request that must succeed below uses the same
    // headers again.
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
    // The same request as the one before, less the early bytes, is accepted. This shows that the
    // refusals above came from the one part changed in each and not from a mistake in the common
    // headers.
    EXPECT_EQ(RawHandshakeAnswer(
                  Port, "GET /?token=s3cret-s3cret-s3cret HTTP/1.1\r\nHost: localhost:" + port +
                            "\r\n" + upgrade),
              "HTTP/1.1 101 Switching Protocols");

    // Admitted by the token in a first message; then the limits.
    auto tooLarge = Connect(kOrigin);
    tooLarge->Send(R"({"type":"token","token":"s3cret-s3cret-s3cret"})");
    ASSERT_TRUE(tooLarge->WaitFor("hello"));
    // One byte over the limit is enough. The close code checked below tells this end apart from a
    // refusal for content that is not JSON.
    tooLarge->Send(QString(kMaxMessageBytes + 1, 'x'));
    EXPECT_TRUE(tooLarge->WaitUntilClosed());
    EXPECT_EQ(tooLarge->Socket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);

    auto flood = Connect(kOrigin, "token=s3cret-s3cret-s3cret");
    ASSERT_TRUE(flood->WaitFor("hello"));
    // The messages are queued without running the event loop between them, so they arrive far
    // faster than the allowed rate.
    for (int message = 0; message < 1000; ++message) {
        flood->Send(R"({"type":"status"})");
    }
    EXPECT_TRUE(flood->WaitUntilClosed());
    EXPECT_EQ(flood->First("refused")["reason"].toString(), "too many messages");
    // Requests before the limit may be answered, but no more of them than one second allows.
    EXPECT_LE(flood->Types().count("status"), kMaxFramesPerSecond);

    auto malformed = Connect(kOrigin, "token=s3cret-s3cret-s3cret");
    ASSERT_TRUE(malformed->WaitFor("hello"));
    // Text that is not JSON, JSON that is not an object, and an object with an unknown type. They
    // are answered in order, so after three errors the last message belongs to the unknown type.
    for (const char* text : {"{not json", "[1,2]", R"({"type":"apdu","command":"00A4"})"}) {
        malformed->Send(text);
    }
    ASSERT_TRUE(malformed->WaitFor("error", 3));
    EXPECT_EQ(malformed->First("error")["reason"].toString(), "malformed message");
    EXPECT_EQ(malformed->Messages.last()["reason"].toString(), "unknown request");
    // Unlike a wrong token or a flood, a bad message costs the client only an error. The read
    // below relies on this connection still being open.
    EXPECT_FALSE(malformed->Closed);

    // None of it touched the window: the next card is read, logged and sent.
    VirtualCard card("somchai");
    ASSERT_TRUE(malformed->WaitFor("read.completed"));
    EXPECT_EQ(Control<QLabel>("lbTName")->text(), "นาย สมชาย ใจดี");
    EXPECT_EQ(Records().size(), 1);
    EXPECT_TRUE(wrongOrigin->Types().isEmpty());
    // Checked again after the read, so that a refused client which had quietly stayed on the list
    // of listeners would show.
    for (const auto* refused : {wrongToken.get(), noToken.get()}) {
        EXPECT_EQ(refused->Types(), QStringList{"refused"});
    }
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
    // A client is settled once it has its hello or is closed. Counting earlier would miss those
    // still connecting.
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return count([](const ServiceClient& c) {
                   return c.Types().contains("hello") || c.Closed;
               }) == 100;
    }));
    // Exactly the limit is admitted, neither fewer nor more; the service's own count must agree
    // with what the clients saw.
    EXPECT_EQ(count([](const ServiceClient& c) { return c.Types().contains("hello"); }),
              kMaxServiceClients);
    EXPECT_EQ(Service->AdmittedClients(), kMaxServiceClients);

    // One admitted client goes away in the middle of the data stage.
    ServiceClient* leaving = clients.front().get();
    // The abort runs from the engine's own progress signal, which puts it inside the read. It
    // drops the connection without a closing handshake, as a crashed page would.
    QObject::connect(&Window->Engine(), &ReadingEngine::ReadProgress,
                     [&](const QString&, int step, int) {
                         if (step == 3) {
                             leaving->Socket.abort();
                         }
                     });
    VirtualCard card("somchai");
    ServiceClient* staying = clients[1].get();
    ASSERT_TRUE(staying->WaitFor("read.completed"));
    // One client has its result; the others get a little longer to receive theirs before they are
    // counted.
    RunEventLoopFor(200);
    EXPECT_EQ(count([](const ServiceClient& c) { return c.Types().contains("read.completed"); }),
              kMaxServiceClients - 1);
    EXPECT_EQ(Control<QLabel>("lbTName")->text(), "นาย สมชาย ใจดี");
    EXPECT_EQ(Records().size(), 1);
    // The place of the client that left is given back, so the count falls by one.
    EXPECT_EQ(Service->AdmittedClients(), kMaxServiceClients - 1);
}

// While another program holds the card, a read asked for waits for it away
// from the thread that serves the pages: another client's pings are answered
// all the while, the window says it waits, and the read ends with the
// sentence. Once the card is let go it is read.
TEST_F(ServiceTest, WhileAnotherProgramHoldsTheCardThePagesAreStillAnswered) {
    // Manual mode matters here: an automatic read could start before the other program has taken
    // the card.
    ASSERT_NO_FATAL_FAILURE(OpenWithService("[MAIN]\r\nAUTOSAVE=1\r\n", "PHOTO=0\r\n"));
    auto asker = Connect({}, "token=" + ProgramToken());
    auto pinger = Connect({}, "token=" + ProgramToken());
    ASSERT_TRUE(asker->WaitFor("hello"));
    ASSERT_TRUE(pinger->WaitFor("hello"));
    VirtualCard card("malee");
    ASSERT_TRUE(RunEventLoopUntil([&] { return Control<QPushButton>("btnStart")->isEnabled(); }));

    // Declared before the reader that uses it, so it is destroyed after it.
    TPCSCRaw raw;
    ASSERT_TRUE(raw.Load());
    TPCSCReader otherProgram(pcsc_service::kReader0, raw);
    // A shared connection alone would not keep the window out. The transaction does: until it
    // ends, other programs have to wait for the card.
    ASSERT_EQ(otherProgram.Connect(scard::SHARE_SHARED), scard::S_SUCCESS);
    ASSERT_EQ(otherProgram.BeginTransaction(), scard::S_SUCCESS);

    int pings = 0;
    int pongsWhileHeld = 0;
    quint64 worst = 0;
    // Only answers that arrive before the read has failed are counted, since later ones prove
    // nothing about the time the card was held. The elapsed time is in milliseconds.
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
    // Stopped before the counts are compared, so that no new ping is added without time for its
    // answer.
    pinging.stop();
    EXPECT_EQ(asker->First("read.failed")["message"].toString().toStdString(), kCardHeldElsewhere);
    EXPECT_TRUE(
        LogLines().contains("Another program holds the card: waiting for it to let the card go."))
        << Log();
    // Half leaves room for pings still on their way when the read fails: of 25 sent, 12 must have
    // been answered. A service blocked by the waiting read would answer hardly any in time.
    EXPECT_GE(pongsWhileHeld, pings / 2) << "pings were answered while the card was held";
    std::printf("worst ping while another program held the card: %llu ms (%d pings)\n",
                static_cast<unsigned long long>(worst), pings);

    // The transaction is ended before the connection it belongs to, and the card is left as it is
    // in both steps, so the next read finds it in place.
    otherProgram.EndTransaction(scard::LEAVE_CARD);
    otherProgram.Disconnect(scard::LEAVE_CARD);
    // The failed read is not taken up again by itself; the client asks once more on the same
    // connection.
    asker->Send(R"({"type":"read"})");
    ASSERT_TRUE(asker->WaitFor("read.completed")) << asker->Types().join(' ').toStdString();
    EXPECT_EQ(asker->First("read.completed")["reader"].toString().toStdString(),
              pcsc_service::kReader0);
}
