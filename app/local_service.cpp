#include "app/local_service.h"

#include "app/service_protocol.h"
#include "reading/reading_engine.h"

#include <QDateTime>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <cstdio>

LocalService::LocalService(const ServiceSettings& settings, ReadingEngine& engine)
    : Settings(settings), Origins(AllowedOrigins(QString::fromStdString(settings.ORIGINS))),
      Engine(engine), PortNumber(static_cast<quint16>(settings.PORT)),
      Upgrader(QStringLiteral("KORAVEN"), QWebSocketServer::NonSecureMode) {
    Upgrader.setHandshakeTimeout(kHandshakeMilliseconds);
    connect(&Upgrader, &QWebSocketServer::newConnection, this, &LocalService::AcceptWebSocket);
    for (QTcpServer& listener : Listeners) {
        connect(&listener, &QTcpServer::newConnection, this,
                [this, &listener] { AcceptConnections(listener); });
    }
    ConnectEngine();
}

LocalService::~LocalService() {
    for (auto& entry : Clients) {
        entry.first->disconnect(this);
        entry.first->abort();
    }
}

std::optional<QString> LocalService::Listen() {
    const bool ipv4 = Listeners[0].listen(QHostAddress::LocalHost, PortNumber);
    const bool ipv6 = Listeners[1].listen(QHostAddress::LocalHostIPv6, PortNumber);
    if (!ipv4 && !ipv6) {
        return Listeners[0].errorString();
    }
    return std::nullopt;
}

int LocalService::AdmittedClients() const {
    int count = 0;
    for (const auto& entry : Clients) {
        count += entry.second.Admitted ? 1 : 0;
    }
    return count;
}

int LocalService::OpenConnections() const {
    return PendingHandshakes + static_cast<int>(Clients.size());
}

void LocalService::AcceptConnections(QTcpServer& server) {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        if (OpenConnections() >= kMaxServiceClients) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            RejectHandshake(socket, "503 Service Unavailable");
            continue;
        }
        ++PendingHandshakes;
        socket->setProperty("pending", true);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ExamineHandshake(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            EndHandshake(socket);
            socket->deleteLater();
        });
        // A connection that never finishes its request gives its place back.
        QTimer::singleShot(kHandshakeMilliseconds, socket, [socket] {
            if (socket->property("pending").toBool()) {
                socket->abort();
            }
        });
    }
}

// The request is looked at before it becomes a WebSocket: a page that
// rebinds its own domain to 127.0.0.1 sends that domain as Host.
void LocalService::ExamineHandshake(QTcpSocket* socket) {
    switch (ExamineRequestHead(socket->peek(kMaxRequestHeadBytes + 1), PortNumber)) {
    case HandshakeVerdict::Incomplete:
        return;
    case HandshakeVerdict::TooLarge:
        RejectHandshake(socket, "431 Request Header Fields Too Large");
        return;
    case HandshakeVerdict::Forbidden:
        RejectHandshake(socket, "403 Forbidden");
        return;
    case HandshakeVerdict::Upgrade:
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
    socket->disconnectFromHost();
}

void LocalService::AcceptWebSocket() {
    while (QWebSocket* socket = Upgrader.nextPendingConnection()) {
        // Ours from now on: a socket still open or waiting for its deletion
        // goes with the service.
        socket->setParent(this);
        socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
        socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
        Clients.emplace(socket, Client{});
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& text) { Receive(socket, text); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, socket] { Receive(socket, QString()); });
        // Queued: a socket found closed while a message goes out leaves the
        // list only after the sending is over.
        connect(
            socket, &QWebSocket::disconnected, this, [this, socket] { Forget(socket); },
            Qt::QueuedConnection);
        const QString token = QUrlQuery(socket->requestUrl())
                                  .queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        switch (AdmitConnection(socket->origin(), token, Origins,
                                QString::fromStdString(Settings.TOKEN))) {
        case Admission::Admit:
            Admit(socket);
            break;
        case Admission::RefuseOrigin:
            Refuse(socket, QStringLiteral("origin not allowed"));
            break;
        case Admission::RefuseToken:
            Refuse(socket, QStringLiteral("wrong token"));
            break;
        case Admission::AwaitToken:
            break;
        }
    }
}

void LocalService::Admit(QWebSocket* socket) {
    Clients[socket].Admitted = true;
    socket->sendTextMessage(QString::fromUtf8(HelloMessage(Engine.ReaderNames())));
}

void LocalService::Refuse(QWebSocket* socket, const QString& reason) {
    socket->sendTextMessage(QString::fromUtf8(RefusedMessage(reason)));
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated, reason);
    Clients[socket].Admitted = false;
}

void LocalService::Receive(QWebSocket* socket, const QString& text) {
    const auto found = Clients.find(socket);
    if (found == Clients.end() || socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    Client& client = found->second;
    if (!client.Rate.Admit(QDateTime::currentMSecsSinceEpoch())) {
        Refuse(socket, QStringLiteral("too many messages"));
        return;
    }
    if (client.Admitted) {
        Answer(socket, text);
        return;
    }
    const ClientRequest request = ParseClientMessage(text);
    if (request.What == ClientRequest::Kind::Token &&
        TokenMatches(request.Token, QString::fromStdString(Settings.TOKEN))) {
        Admit(socket);
    } else {
        Refuse(socket, request.What == ClientRequest::Kind::Token ? QStringLiteral("wrong token")
                                                                  : QStringLiteral("token needed"));
    }
}

void LocalService::Answer(QWebSocket* socket, const QString& text) {
    const std::optional<QByteArray> answer = AnswerToMessage(
        text, Engine.ReaderNames(), Engine.IsReading(), [this] { return Engine.RequestRead(); });
    if (answer) {
        socket->sendTextMessage(QString::fromUtf8(*answer));
    }
}

void LocalService::Forget(QWebSocket* socket) {
    Clients.erase(socket);
    socket->deleteLater();
}

// Sent at once, also while a read blocks the event loop: the
// progress of a read reaches the clients as it happens.
void LocalService::Broadcast(const QByteArray& message) {
    const QString text = QString::fromUtf8(message);
    for (auto& [socket, client] : Clients) {
        if (client.Admitted && socket->state() == QAbstractSocket::ConnectedState) {
            socket->sendTextMessage(text);
            socket->flush();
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

std::unique_ptr<LocalService> StartLocalService(const std::filesystem::path& settingsFile,
                                                bool switchedOn, ReadingEngine& engine) {
    const ServiceSettings settings = ReadServiceSettings(settingsFile).Value;
    if (!settings.ENABLED && !switchedOn) {
        return nullptr;
    }
    auto service = std::make_unique<LocalService>(settings, engine);
    if (const std::optional<QString> error = service->Listen()) {
        std::fprintf(stderr, "KORAVEN: the local service cannot listen on port %d: %s\n",
                     settings.PORT, error->toLocal8Bit().constData());
        return nullptr;
    }
    return service;
}
