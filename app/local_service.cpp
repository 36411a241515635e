/*
 * Serves card events and read requests to programs and web pages on this computer, over WebSockets
 * on the two loopback addresses. A connection passes the owner check, the limit on open
 * connections and an examination of its HTTP request before the WebSocket server takes it over;
 * then its origin and token decide whether it is admitted. Admitted clients get answers to their
 * requests and the engine's signals as broadcast messages. Clients holds the sockets from the
 * upgrade until their queued removal, and PendingHandshakes counts those before it.
 * StartLocalService settles the tokens first, then builds the service and makes it listen.
 */
#include "app/local_service.h"

#include "app/peer_owner.h"
#include "app/service_protocol.h"
#include "reading/reading_engine.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <cstdio>

namespace {

// Shared by the two ways a token can arrive, in the address and as a message.
const QString kTooManyWrongTokens = QStringLiteral("too many wrong tokens");

} // namespace

// Only wires things up; nothing is accepted until Listen is called, which can report its problems
// to the caller.
LocalService::LocalService(const ServiceSettings& settings, ReadingEngine& engine,
                           int pingMilliseconds)
    : Settings(settings), Origins(AllowedOrigins(QString::fromStdString(settings.ORIGINS))),
      Engine(engine), PortNumber(static_cast<quint16>(settings.PORT)),
      Upgrader(QStringLiteral("KORAVEN"), QWebSocketServer::NonSecureMode) {
    // The upgrader never listens itself: it receives sockets that ExamineHandshake has already let
    // through.
    Upgrader.setHandshakeTimeout(kHandshakeMilliseconds);
    connect(&Upgrader, &QWebSocketServer::newConnection, this, &LocalService::AcceptWebSocket);
    for (QTcpServer& listener : Listeners) {
        connect(&listener, &QTcpServer::newConnection, this,
                [this, &listener] { AcceptConnections(listener); });
    }
    ConnectEngine();
    // The interval is also the unit in which PingOrCloseTheSilent measures how long a client may
    // stay silent.
    PingTimer.setInterval(pingMilliseconds);
    connect(&PingTimer, &QTimer::timeout, this, &LocalService::PingOrCloseTheSilent);
    PingTimer.start();
}

LocalService::~LocalService() {
    for (auto& entry : Clients) {
        // Disconnected before the abort, or the closing sockets would call back into a service
        // that is being destroyed. The sockets themselves are children of this object and are
        // deleted with it.
        entry.first->disconnect(this);
        entry.first->abort();
    }
}

std::vector<QString> LocalService::Listen() {
    // In the order of Listeners, as both are walked with the same index.
    const std::array<QHostAddress, 2> addresses{QHostAddress(QHostAddress::LocalHost),
                                                QHostAddress(QHostAddress::LocalHostIPv6)};
    std::vector<QString> problems;
    for (std::size_t index = 0; index < Listeners.size(); ++index) {
        // A failure on one address is noted and the other is still tried, so the service can run
        // on a single one.
        if (!Listeners[index].listen(addresses[index], PortNumber)) {
            problems.push_back(
                PortProblem(addresses[index], PortNumber, Listeners[index].errorString()));
        }
    }
    return problems;
}

bool LocalService::Listening() const {
    return Listeners[0].isListening() || Listeners[1].isListening();
}

QString PortProblem(const QHostAddress& address, quint16 port, const QString& reason) {
    const QString where = address.protocol() == QAbstractSocket::IPv6Protocol
                              ? QStringLiteral("[%1]:%2").arg(address.toString()).arg(port)
                              : QStringLiteral("%1:%2").arg(address.toString()).arg(port);
    return QStringLiteral("The local service cannot listen on %1 (%2): another program may hold "
                          "the port and pose as the service.")
        .arg(where, reason);
}

int LocalService::AdmittedClients() const {
    int count = 0;
    for (const auto& entry : Clients) {
        count += entry.second.Admitted ? 1 : 0;
    }
    return count;
}

int LocalService::OpenConnections() const {
    // Unfinished handshakes count as well, or connections that never complete a request would not
    // be held by the limit.
    return PendingHandshakes + static_cast<int>(Clients.size());
}

void LocalService::AcceptConnections(QTcpServer& server) {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        // Another user's program hears nothing at all, not even a refusal.
        if (!PeerIsThisUser(socket->peerAddress(), socket->peerPort(), socket->localAddress(),
                            socket->localPort())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (OpenConnections() >= kMaxServiceClients) {
            // This socket was never counted as pending and gets none of the handlers below, so it
            // needs a deletion of its own.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            RejectHandshake(socket, "503 Service Unavailable");
            continue;
        }
        ++PendingHandshakes;
        // Marks that the socket occupies a place. EndHandshake clears the mark as it lowers the
        // count, so a place is given back once, however the handshake ends.
        socket->setProperty("pending", true);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ExamineHandshake(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            EndHandshake(socket);
            socket->deleteLater();
        });
        // A connection that never finishes its request gives its place back.
        QTimer::singleShot(kHandshakeMilliseconds, socket, [socket] {
            // After an upgrade the mark is cleared and the timer leaves the connection alone. With
            // the socket as its context, the timer does not fire for one already deleted.
            if (socket->property("pending").toBool()) {
                socket->abort();
            }
        });
    }
}

// The request is looked at before it becomes a WebSocket: a page that
// rebinds its own domain to 127.0.0.1 sends that domain as Host.
void LocalService::ExamineHandshake(QTcpSocket* socket) {
    // Peeking leaves the request in the buffer, because the WebSocket server has to read it again
    // from the start. The one byte beyond the limit tells a head that is too long from one that
    // just fits.
    switch (ExamineRequestHead(socket->peek(kMaxRequestHeadBytes + 1), PortNumber, Origins)) {
    case HandshakeVerdict::Incomplete:
        // The next readyRead examines the head again with what has arrived by then.
        return;
    case HandshakeVerdict::TooLarge:
        RejectHandshake(socket, "431 Request Header Fields Too Large");
        return;
    case HandshakeVerdict::Forbidden:
        RejectHandshake(socket, "403 Forbidden");
        return;
    case HandshakeVerdict::DataBehindHead:
        RejectHandshake(socket, "400 Bad Request");
        return;
    case HandshakeVerdict::Upgrade:
        // Takes off this object's handlers first, so that neither reads from nor deletes a socket
        // the upgrader now works with. The disconnected handler goes too, which is why the place
        // has to be given back by hand on the next line.
        socket->disconnect(this);
        EndHandshake(socket);
        Upgrader.handleConnection(socket);
        return;
    }
}

void LocalService::EndHandshake(QTcpSocket* socket) {
    if (socket->property("pending").toBool()) {
        socket->setProperty("pending", false);
        --PendingHandshakes;
    }
}

void LocalService::RejectHandshake(QTcpSocket* socket, const char* status) {
    socket->write(QByteArray("HTTP/1.1 ") + status +
                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // Closes only after the reply has been sent, where abort would drop it. The place is given
    // back when the socket reports its disconnection.
    socket->disconnectFromHost();
}

void LocalService::AcceptWebSocket() {
    while (QWebSocket* socket = Upgrader.nextPendingConnection()) {
        // Ours from now on: a socket still open or waiting for its deletion
        // goes with the service.
        socket->setParent(this);
        // Both limits are needed: a message can be made of many frames, and a single frame could
        // be too large on its own.
        socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
        socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
        // Entered before Heard, which only touches sockets already in the list. That first call
        // starts the client's silence clock at the present.
        Clients.emplace(socket, Client{});
        Heard(socket);
        connect(socket, &QWebSocket::pong, this, [this, socket] { Heard(socket); });
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& text) { Receive(socket, text); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, socket] { Receive(socket, QString()); });
        // Queued: a socket found closed while a message goes out leaves the
        // list only after the sending is over.
        connect(
            socket, &QWebSocket::disconnected, this, [this, socket] { Forget(socket); },
            Qt::QueuedConnection);
        // Scripts in a browser cannot add headers to a WebSocket request, so the token may come in
        // the address; a client can also send it as a message afterwards.
        const QString token = QUrlQuery(socket->requestUrl())
                                  .queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        // Only a connection that brings a token is held back here; one without has not guessed
        // anything and may go on to the checks below.
        if (!token.isEmpty() && !Attempts.Allowed(QDateTime::currentMSecsSinceEpoch())) {
            Refuse(socket, kTooManyWrongTokens);
            continue;
        }
        // Kept with the client, because a token sent later as a message is compared with it in
        // Receive.
        Clients[socket].Token = NeededToken(socket->origin());
        switch (AdmitConnection(socket->origin(), token, Origins, Clients[socket].Token)) {
        case Admission::Admit:
            Admit(socket);
            break;
        case Admission::RefuseOrigin:
            Refuse(socket, QStringLiteral("origin not allowed"));
            break;
        case Admission::RefuseToken:
            RefuseWrongToken(socket);
            break;
        case Admission::AwaitToken:
            // A silent connection gives its place back soon.
            QTimer::singleShot(kTokenDeadlineMilliseconds, socket, [this, socket] {
                // Looked up afresh, as the client may have been admitted, refused or removed in
                // the meantime. The state test avoids refusing a connection that is already
                // closing.
                const auto found = Clients.find(socket);
                if (found != Clients.end() && !found->second.Admitted &&
                    socket->state() == QAbstractSocket::ConnectedState) {
                    Refuse(socket, QStringLiteral("token needed"));
                }
            });
            break;
        }
    }
}

void LocalService::Admit(QWebSocket* socket) {
    Clients[socket].Admitted = true;
    // The greeting carries the readers present now, the starting point for the reader.added and
    // reader.removed messages that follow.
    socket->sendTextMessage(QString::fromUtf8(HelloMessage(Engine.ReaderNames())));
}

// A page needs the TOKEN when one is set; a program (no Origin) needs a
// token always: the TOKEN, or the one the program made.
QString LocalService::NeededToken(const QString& origin) const {
    if (!Settings.TOKEN.empty()) {
        return QString::fromStdString(Settings.TOKEN);
    }
    return origin.isEmpty() ? QString::fromStdString(Settings.PROGRAMTOKEN) : QString();
}

void LocalService::RefuseWrongToken(QWebSocket* socket) {
    // The count belongs to the service, not to the connection, so connecting again does not start
    // it afresh.
    Attempts.Wrong(QDateTime::currentMSecsSinceEpoch());
    Refuse(socket, QStringLiteral("wrong token"));
}

void LocalService::Refuse(QWebSocket* socket, const QString& reason) {
    // The message has to go out before the close, as nothing can be sent after it. The reason
    // travels in both, for clients that look at only one of them.
    socket->sendTextMessage(QString::fromUtf8(RefusedMessage(reason)));
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated, reason);
    // Takes the client out of broadcasts and pings at once; its entry stays until Forget runs.
    Clients[socket].Admitted = false;
}

void LocalService::Heard(QWebSocket* socket) {
    // Searched with find, because the index operator would add an entry for a socket already
    // forgotten.
    const auto found = Clients.find(socket);
    if (found != Clients.end()) {
        found->second.LastHeard = QDateTime::currentMSecsSinceEpoch();
    }
}

void LocalService::PingOrCloseTheSilent() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With an interval of 30000 ms and kPingsMissed at 2, a client would be cut off after more
    // than 60000 ms without a pong or a message.
    const qint64 silentLimit = static_cast<qint64>(PingTimer.interval()) * kPingsMissed;
    for (auto& [socket, client] : Clients) {
        // Clients not yet admitted are left to the token deadline, and closing ones to their
        // closing.
        if (!client.Admitted || socket->state() != QAbstractSocket::ConnectedState) {
            continue;
        }
        if (now - client.LastHeard > silentLimit) {
            // The disconnection this causes reaches Forget through the event queue, so the map
            // does not change under this loop.
            socket->abort(); // it would not answer a closing handshake either
        } else {
            socket->ping();
        }
    }
}

void LocalService::Send(QWebSocket* socket, const QByteArray& message) {
    socket->sendTextMessage(QString::fromUtf8(message));
    socket->flush();
    // What a client does not read piles up in this program's memory. Past the limit the connection
    // is dropped, which also spares the other clients.
    if (socket->bytesToWrite() > kMaxUnsentBytes) {
        socket->abort();
    }
}

void LocalService::Receive(QWebSocket* socket, const QString& text) {
    const auto found = Clients.find(socket);
    // Messages can still arrive after a refusal has begun to close the socket; they are dropped.
    if (found == Clients.end() || socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    Heard(socket);
    Client& client = found->second;
    // Counted before the admission test, so attempts at a token use up the same allowance as
    // requests.
    if (!client.Rate.Admit(QDateTime::currentMSecsSinceEpoch())) {
        Refuse(socket, QStringLiteral("too many messages"));
        return;
    }
    if (client.Admitted) {
        Answer(socket, text);
        return;
    }
    // Before admission only a token message is accepted. While too many wrong tokens are on
    // record, the token is not even compared, so a right one is refused as well and the reply
    // tells nothing about it.
    const ClientRequest request = ParseClientMessage(text);
    if (request.What != ClientRequest::Kind::Token) {
        Refuse(socket, QStringLiteral("token needed"));
    } else if (!Attempts.Allowed(QDateTime::currentMSecsSinceEpoch())) {
        Refuse(socket, kTooManyWrongTokens);
    } else if (TokenMatches(request.Token, client.Token)) {
        Admit(socket);
    } else {
        RefuseWrongToken(socket);
    }
}

void LocalService::Answer(QWebSocket* socket, const QString& text) {
    // The read is handed over as a function, so it is requested only if AnswerToMessage calls it
    // for this message.
    const std::optional<QByteArray> answer = AnswerToMessage(
        text, Engine.ReaderNames(), Engine.IsReading(), [this] { return Engine.RequestRead(); });
    if (answer) {
        Send(socket, *answer);
    }
}

void LocalService::Forget(QWebSocket* socket) {
    // Leaves the list first, so nothing is sent to it any more; the object is deleted later, from
    // the event loop.
    Clients.erase(socket);
    socket->deleteLater();
}

// Sent at once, also while a read blocks the event loop: the
// progress of a read reaches the clients as it happens.
void LocalService::Broadcast(const QByteArray& message) {
    for (auto& [socket, client] : Clients) {
        // Send may abort a slow client during this loop; its entry is removed only later, so the
        // iteration stays valid.
        if (client.Admitted && socket->state() == QAbstractSocket::ConnectedState) {
            Send(socket, message);
        }
    }
}

void LocalService::ConnectEngine() {
    // Builds the handler for signals that carry a single name. It keeps the two pointers, so type
    // and key have to be string literals or live as long as the service.
    const auto named = [this](const char* type, const char* key) {
        return [this, type, key](const QString& value) {
            Broadcast(ServiceMessage(QString::fromLatin1(type), {{QLatin1String(key), value}}));
        };
    };
    connect(&Engine, &ReadingEngine::ReaderAdded, this, named("reader.added", "reader"));
    connect(&Engine, &ReadingEngine::ReaderRemoved, this, named("reader.removed", "reader"));
    connect(&Engine, &ReadingEngine::CardRemoved, this, named("card.removed", "reader"));
    connect(&Engine, &ReadingEngine::CardInserted, this,
            [this](const QString& reader, const QString& atr) {
                Broadcast(ServiceMessage(QStringLiteral("card.inserted"),
                                         {{"reader", reader}, {"atr", atr}}));
            });
    connect(&Engine, &ReadingEngine::ReadStarted, this,
            [this] { Broadcast(ServiceMessage(QStringLiteral("read.started"))); });
    connect(&Engine, &ReadingEngine::ReadProgress, this,
            [this](const QString& stage, int step, int of) {
                Broadcast(ServiceMessage(QStringLiteral("read.progress"),
                                         {{"stage", stage}, {"step", step}, {"of", of}}));
            });
    connect(&Engine, &ReadingEngine::ReadFinished, this,
            [this](const CardReadPtr& read) { Broadcast(ReadEndMessage(*read, Settings.PHOTO)); });
}

// 128 bits of the system's random source, as 32 hex digits.
std::string MakeToken() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    std::string token;
    for (const quint32 word : words) {
        // Padded to eight digits, so the length is fixed: the word 0x2f becomes 0000002f.
        token += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0')).toStdString();
    }
    return token;
}

void TellOnStandardError(const QString& line) {
    std::fprintf(stderr, "KORAVEN: %s\n", line.toLocal8Bit().constData());
}

std::unique_ptr<LocalService> StartLocalService(const std::filesystem::path& settingsFile,
                                                bool switchedOn, ReadingEngine& engine,
                                                const std::function<void(const QString&)>& tell) {
    ServiceSettings settings = ReadServiceSettings(settingsFile).Value;
    // Either the setting or the caller's switch is enough to start the service; a null result
    // means that it is off.
    if (!settings.ENABLED && !switchedOn) {
        return nullptr;
    }
    // A TOKEN that is set but too short turns the service off rather than being treated as absent,
    // which would let pages in without the token the user wanted.
    if (!settings.TOKEN.empty() && settings.TOKEN.size() < kShortestToken) {
        tell(QStringLiteral("The service's TOKEN has fewer than %1 characters and protects "
                            "nothing: the local service is off.")
                 .arg(kShortestToken));
        return nullptr;
    }
    // With a TOKEN set, NeededToken asks it of programs too, so none is made. A stored program
    // token that is long enough is kept, and programs that know it go on working in the next run.
    if (settings.TOKEN.empty() && settings.PROGRAMTOKEN.size() < kShortestToken) {
        settings.PROGRAMTOKEN = MakeToken();
        // The new token is already in the settings used below, so a failed write costs only its
        // use in later runs.
        if (const FileOutcome failed = WriteProgramToken(settingsFile, settings.PROGRAMTOKEN)) {
            tell(QString::fromStdString(failed->Message) +
                 QStringLiteral(" Programs get the service's token for this run only."));
        }
    }
    for (const QString& warning :
         OriginWarnings(AllowedOrigins(QString::fromStdString(settings.ORIGINS)))) {
        // Warnings about origins are passed on but do not keep the service from starting.
        tell(warning);
    }
    auto service = std::make_unique<LocalService>(settings, engine);
    for (const QString& problem : service->Listen()) {
        tell(problem);
    }
    // One address is enough to go on, with the other's problem already told. With neither,
    // returning null destroys the service again.
    if (!service->Listening()) {
        tell(QStringLiteral("The local service is off."));
        return nullptr;
    }
    return service;
}
