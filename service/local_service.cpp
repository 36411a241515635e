#include "service/local_service.h"

#include "reading/reading_engine.h"
#include "service/peer_owner.h"
#include "service/service_connection.h"
#include "service/service_protocol.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>

namespace {

const QString kTooManyWrongTokens = QStringLiteral("too many wrong tokens");

} // namespace

// The settings are copied, so a later change to the file does not reach a running service. The
// engine is held by reference and must outlive it.
LocalService::LocalService(const ServiceSettings& settings, ReadingEngine& engine,
                           int pingMilliseconds)
    : Settings(settings), Origins(AllowedOrigins(QString::fromStdString(settings.ORIGINS))),
      Engine(engine), PortNumber(static_cast<quint16>(settings.PORT)) {
    // The handlers hold references to elements of a member array, which stay put as long as the
    // service lives.
    for (QTcpServer& listener : Listeners) {
        connect(&listener, &QTcpServer::newConnection, this,
                [this, &listener] { AcceptConnections(listener); });
    }
    ConnectEngine();
    PingTimer.setInterval(pingMilliseconds);
    connect(&PingTimer, &QTimer::timeout, this, &LocalService::PingOrCloseTheSilent);
    PingTimer.start();
}

LocalService::~LocalService() {
    // The listeners delete these sockets after the lists here are gone.
    for (QTcpSocket* socket : UnfinishedHeads) {
        socket->disconnect(this);
    }
    for (auto& entry : Clients) {
        // Cut first, so that nothing Abort emits reaches a service that is being destroyed.
        entry.first->disconnect(this);
        entry.first->Abort();
    }
}

std::vector<QString> LocalService::Listen() {
    const std::array<QHostAddress, 2> addresses{QHostAddress(QHostAddress::LocalHost),
                                                QHostAddress(QHostAddress::LocalHostIPv6)};
    std::vector<QString> problems;
    for (std::size_t index = 0; index < Listeners.size(); ++index) {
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

// Counted from the entries on each call. A refused client drops out at once, although its entry
// stays until Forget runs.
int LocalService::AdmittedClients() const {
    int count = 0;
    for (const auto& entry : Clients) {
        count += entry.second.Admitted ? 1 : 0;
    }
    return count;
}

void LocalService::AcceptConnections(QTcpServer& server) {
    // One signal may stand for several waiting connections, so the queue is emptied until it
    // returns null.
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        // Another user's program hears nothing at all, not even a refusal.
        if (!PeerIsThisUser(socket->peerAddress(), socket->peerPort(), socket->localAddress(),
                            socket->localPort())) {
            // No handler is connected yet, so the socket's deletion has to be scheduled here by
            // hand.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (static_cast<int>(UnfinishedHeads.size()) >= kMaxUnfinishedHeads) {
            QTcpSocket* oldest = UnfinishedHeads.front();
            // The place is freed before the new socket is added, so the list never grows past its
            // limit. The abort then sets off the disconnected handler, which erases again without
            // effect and schedules the deletion.
            EndHandshake(oldest);
            oldest->abort();
        }
        UnfinishedHeads.push_back(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ExamineHandshake(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            EndHandshake(socket);
            socket->deleteLater();
        });
        // A connection that never finishes its request gives its place back.
        QTimer::singleShot(kHandshakeMilliseconds, socket, [this, socket] {
            // The socket is the timer's context, so deleting it cancels the timer. An upgraded
            // socket is still alive when the timer fires, and only its absence from the list keeps
            // it from being aborted.
            if (std::find(UnfinishedHeads.begin(), UnfinishedHeads.end(), socket) !=
                UnfinishedHeads.end()) {
                socket->abort();
            }
        });
    }
}

// The request is looked at before it becomes a WebSocket: a page that
// rebinds its own domain to 127.0.0.1 sends that domain as Host.
void LocalService::ExamineHandshake(QTcpSocket* socket) {
    // Peeking leaves the bytes in the socket, so an incomplete head is simply seen again from its
    // start at the next readyRead. The one byte above the limit lets a head that is too long be
    // told from one that just fits.
    switch (ExamineRequestHead(socket->peek(kMaxRequestHeadBytes + 1), PortNumber, Origins)) {
    case HandshakeVerdict::Incomplete:
        return;
    case HandshakeVerdict::TooLarge:
        RejectHandshake(socket, "431 Request Header Fields Too Large");
        return;
    case HandshakeVerdict::Forbidden:
        RejectHandshake(socket, "403 Forbidden");
        return;
    case HandshakeVerdict::NotWebSocket:
    case HandshakeVerdict::DataBehindHead:
        RejectHandshake(socket, "400 Bad Request");
        return;
    case HandshakeVerdict::WrongVersion:
        // The extra header names the version the client can try again with.
        RejectHandshake(socket, "426 Upgrade Required", "Sec-WebSocket-Version: 13\r\n");
        return;
    case HandshakeVerdict::Upgrade:
        Upgrade(socket);
        return;
    }
}

void LocalService::EndHandshake(QTcpSocket* socket) {
    std::erase(UnfinishedHeads, socket);
}

void LocalService::RejectHandshake(QTcpSocket* socket, const char* status, const char* headers) {
    EndHandshake(socket);
    // Without this, further bytes would have the request examined and answered a second time. It
    // also removes the handler that deletes the socket, so the next line connects a new one.
    socket->disconnect(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(QByteArray("HTTP/1.1 ") + status + "\r\n" + headers +
                  "Content-Length: 0\r\nConnection: close\r\n\r\n");
    // Closes only after the waiting bytes are written, so the answer still goes out; abort would
    // drop it.
    socket->disconnectFromHost();
}

// Call it only after the verdict Upgrade: the head and the key are taken from their optionals
// without a test. The peek has the same length as in ExamineHandshake, so both see the same head.
void LocalService::Upgrade(QTcpSocket* socket) {
    EndHandshake(socket);
    // The old handlers would read WebSocket frames as a request head and delete the socket under
    // the new connection.
    socket->disconnect(this);
    const QByteArray head = *RequestHead(socket->peek(kMaxRequestHeadBytes + 1));
    // The request is taken out of the socket, with two bytes more for the CR LF of the blank line,
    // so that reading frames starts right behind it.
    socket->skip(head.size() + 2);
    socket->write(UpgradeResponse(*WebSocketKey(head)));
    auto* connection =
        new ServiceConnection(socket, QString::fromUtf8(HeaderValue(head, "Origin").value_or("")),
                              RequestTarget(head), this);
    AcceptWebSocket(connection);
}

// The entry and the handlers come first, because a refusal writes to the entry and relies on
// Closed to remove it. The token needed is stored before ReadFrames, so Receive has it for the
// first message.
void LocalService::AcceptWebSocket(ServiceConnection* connection) {
    Clients.emplace(connection, Client{});
    // Starts the silence clock. Left at 0, a client admitted by its query token would look silent
    // since 1970 and be aborted at the first ping round.
    Heard(connection);
    connect(connection, &ServiceConnection::FrameArrived, this,
            [this, connection] { CountFrame(connection); });
    connect(connection, &ServiceConnection::TextReceived, this,
            [this, connection](const QString& text) { Receive(connection, text); });
    // The bytes are dropped and an empty text stands in for them, so a binary message passes the
    // same checks as a text.
    connect(connection, &ServiceConnection::BinaryReceived, this,
            [this, connection] { Receive(connection, QString()); });
    // Queued: a connection found closed while a message goes out leaves the
    // list only after the sending is over.
    connect(
        connection, &ServiceConnection::Closed, this, [this, connection] { Forget(connection); },
        Qt::QueuedConnection);
    const QString token =
        QUrlQuery(connection->Target()).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    // During a block a token is refused without being compared, even the right one. A connection
    // that brings none goes on, and Receive makes the same test when its token comes.
    if (!token.isEmpty() && !Attempts.Allowed(QDateTime::currentMSecsSinceEpoch())) {
        Refuse(connection, kTooManyWrongTokens);
        return;
    }
    Clients[connection].Token = NeededToken(connection->Origin());
    switch (AdmitConnection(connection->Origin(), token, Origins, Clients[connection].Token)) {
    case Admission::Admit:
        Admit(connection);
        break;
    case Admission::RefuseOrigin:
        Refuse(connection, QStringLiteral("origin not allowed"));
        break;
    case Admission::RefuseToken:
        RefuseWrongToken(connection);
        break;
    case Admission::AwaitToken:
        AwaitToken(connection);
        break;
    }
    connection->ReadFrames();
}

void LocalService::AwaitToken(ServiceConnection* connection) {
    // Refuse takes the oldest out of the list itself, which makes the room for the new one.
    if (static_cast<int>(AwaitingToken.size()) >= kMaxAwaitingToken) {
        Refuse(AwaitingToken.front(), QStringLiteral("token needed"));
    }
    AwaitingToken.push_back(connection);
    // A silent connection gives its place back soon.
    QTimer::singleShot(kTokenDeadlineMilliseconds, connection, [this, connection] {
        // By now the connection may be forgotten, admitted or already closing; only one that still
        // owes its token is refused.
        const auto found = Clients.find(connection);
        if (found != Clients.end() && !found->second.Admitted && connection->IsOpen()) {
            Refuse(connection, QStringLiteral("token needed"));
        }
    });
}

// Leaves the waiting list first, so its place is free even when the client is then refused. The
// flag is set after the count, so the client does not count itself: with a limit of 8, the eighth
// finds 7 and enters, the ninth finds 8 and is refused.
void LocalService::Admit(ServiceConnection* connection) {
    std::erase(AwaitingToken, connection);
    if (AdmittedClients() >= kMaxServiceClients) {
        Refuse(connection, QStringLiteral("too many clients"));
        return;
    }
    Clients[connection].Admitted = true;
    // Broadcast passes over clients not yet admitted, so the reader names go out before any event.
    connection->SendText(HelloMessage(Engine.ReaderNames()));
}

// A page needs the TOKEN when one is set; a program (no Origin) needs a
// token always: the TOKEN, or the one the program made.
QString LocalService::NeededToken(const QString& origin) const {
    if (!Settings.TOKEN.empty()) {
        return QString::fromStdString(Settings.TOKEN);
    }
    return origin.isEmpty() ? QString::fromStdString(Settings.PROGRAMTOKEN) : QString();
}

// The attempts are counted for the service as a whole, so opening a new connection does not start
// the count again.
void LocalService::RefuseWrongToken(ServiceConnection* connection) {
    Attempts.Wrong(QDateTime::currentMSecsSinceEpoch());
    Refuse(connection, QStringLiteral("wrong token"));
}

// The connection must still have its entry in Clients, since the last line would otherwise create
// one. Closed is queued, so the entry outlasts Close. The reason is sent as a message before the
// closing frame carries it too.
void LocalService::Refuse(ServiceConnection* connection, const QString& reason) {
    std::erase(AwaitingToken, connection);
    connection->SendText(RefusedMessage(reason));
    connection->Close(kClosePolicyViolated, reason);
    Clients[connection].Admitted = false;
}

void LocalService::Heard(ServiceConnection* connection) {
    const auto found = Clients.find(connection);
    if (found != Clients.end()) {
        found->second.LastHeard = QDateTime::currentMSecsSinceEpoch();
    }
}

void LocalService::PingOrCloseTheSilent() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With pings every 30 s and 2 allowed to be missed, the limit is 60 s: a client last heard 61
    // s ago is aborted, one at exactly 60 s is pinged again.
    const qint64 silentLimit = static_cast<qint64>(PingTimer.interval()) * kPingsMissed;
    for (auto& [connection, client] : Clients) {
        if (!client.Admitted || !connection->IsOpen()) {
            continue;
        }
        if (now - client.LastHeard > silentLimit) {
            connection->Abort(); // it would not answer a closing handshake either
        } else {
            connection->Ping();
        }
    }
}

// Every frame counts, pings and fragments as much as whole messages: a
// client cannot keep the program busy with frames that carry nothing.
void LocalService::CountFrame(ServiceConnection* connection) {
    // Runs before admission as well, so a client that still owes its token is held to the same
    // rate.
    const auto found = Clients.find(connection);
    if (found == Clients.end()) {
        return;
    }
    Heard(connection);
    if (!found->second.Rate.Admit(QDateTime::currentMSecsSinceEpoch())) {
        Refuse(connection, QStringLiteral("too many messages"));
    }
}

void LocalService::Receive(ServiceConnection* connection, const QString& text) {
    const auto found = Clients.find(connection);
    if (found == Clients.end() || !connection->IsOpen()) {
        return;
    }
    Client& client = found->second;
    if (client.Admitted) {
        Answer(connection, text);
        return;
    }
    const ClientRequest request = ParseClientMessage(text);
    // An unadmitted client has one message to get in: each branch here either admits or refuses
    // it. The block is tested before the token is compared, so a right guess does not get through
    // during it.
    if (request.What != ClientRequest::Kind::Token) {
        Refuse(connection, QStringLiteral("token needed"));
    } else if (!Attempts.Allowed(QDateTime::currentMSecsSinceEpoch())) {
        Refuse(connection, kTooManyWrongTokens);
    } else if (TokenMatches(request.Token, client.Token)) {
        Admit(connection);
    } else {
        RefuseWrongToken(connection);
    }
}

void LocalService::Answer(ServiceConnection* connection, const QString& text) {
    // The read is handed over as a function, so AnswerToMessage decides whether to ask for one.
    // Without an answer nothing is sent.
    const std::optional<QByteArray> answer = AnswerToMessage(
        text, Engine.ReaderNames(), Engine.IsReading(), [this] { return Engine.RequestRead(); });
    if (answer) {
        connection->SendText(*answer);
    }
}

void LocalService::Forget(ServiceConnection* connection) {
    // A client may leave while it still owes its token, so both lists drop the pointer before the
    // object is deleted.
    std::erase(AwaitingToken, connection);
    Clients.erase(connection);
    connection->deleteLater();
}

// Sent at once, also while a read blocks the event loop: the
// progress of a read reaches the clients as it happens.
void LocalService::Broadcast(const QByteArray& message) {
    for (auto& [connection, client] : Clients) {
        if (client.Admitted && connection->IsOpen()) {
            connection->SendText(message);
        }
    }
}

void LocalService::ConnectEngine() {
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
    connect(&Engine, &ReadingEngine::ReadStarted, this, named("read.started", "reader"));
    connect(&Engine, &ReadingEngine::ReadProgress, this,
            [this](const QString& stage, int step, int of) {
                Broadcast(
                    ServiceMessage(QStringLiteral("read.progress"),
                                   {{"stage", stage},
                                    {"step", step},
                                    {"of", of},
                                    {"reader", QString::fromStdString(Engine.ReaderBeingRead())}}));
            });
    connect(&Engine, &ReadingEngine::ReadFinished, this,
            [this](const CardReadPtr& read) { Broadcast(ReadEndMessage(*read, Settings.PHOTO)); });
    connect(&Engine, &ReadingEngine::LogRecordsWaiting, this,
            [this](int waiting, const QString& message) {
                Broadcast(ServiceMessage(QStringLiteral("log.waiting"),
                                         {{"waiting", waiting}, {"message", message}}));
            });
}

// 128 bits of the system's random source, as 32 hex digits.
std::string MakeToken() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    std::string token;
    for (const quint32 word : words) {
        // Padded with zeros to 8 digits, so 1f becomes 0000001f and four words always give 32
        // digits.
        token += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0')).toStdString();
    }
    return token;
}

void TellOnStandardError(const QString& line) {
    // The text goes in as an argument, so a percent sign in it is not taken for a format.
    std::fprintf(stderr, "KORAVEN: %s\n", line.toLocal8Bit().constData());
}

std::unique_ptr<LocalService> StartLocalService(const std::filesystem::path& settingsFile,
                                                bool switchedOn, ReadingEngine& engine,
                                                const std::function<void(const QString&)>& tell) {
    ServiceSettings settings = ReadServiceSettings(settingsFile).Value;
    if (!settings.ENABLED && !switchedOn) {
        return nullptr;
    }
    // A TOKEN that is too short switches the service off, while an empty one passes and leads to a
    // token for programs below.
    if (!settings.TOKEN.empty() && settings.TOKEN.size() < kShortestToken) {
        tell(QStringLiteral("The service's TOKEN has fewer than %1 characters and protects "
                            "nothing: the local service is off.")
                 .arg(kShortestToken));
        return nullptr;
    }
    // A stored token that is long enough is kept, so programs can go on using it after a restart.
    if (settings.TOKEN.empty() && settings.PROGRAMTOKEN.size() < kShortestToken) {
        settings.PROGRAMTOKEN = MakeToken();
        // A failed write does not stop the service: the token is already in the settings handed to
        // it, and the next start makes another.
        if (const FileOutcome failed = WriteProgramToken(settingsFile, settings.PROGRAMTOKEN)) {
            tell(QString::fromStdString(failed->Message) +
                 QStringLiteral(" Programs get the service's token for this run only."));
        }
    }
    for (const QString& warning :
         OriginWarnings(AllowedOrigins(QString::fromStdString(settings.ORIGINS)))) {
        tell(warning);
    }
    // The constructor copies the settings, so the program token has to be in them by now.
    auto service = std::make_unique<LocalService>(settings, engine);
    for (const QString& problem : service->Listen()) {
        tell(problem);
    }
    if (!service->Listening()) {
        tell(QStringLiteral("The local service is off."));
        return nullptr;
    }
    return service;
}
