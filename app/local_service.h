#pragma once

#include "app/service_checks.h"
#include "card/card_read.h"
#include "settings/service_settings.h"

#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QWebSocketServer>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>

class QTcpSocket;
class QWebSocket;
class ReadingEngine;

// The local WebSocket service: web pages on this computer follow the reading
// engine's readers, cards and reads, and may ask it for a read as the read
// button does. It never talks to a card itself: no command reaches the card
// from a client.
//
// It listens on the loopback interface only (127.0.0.1 and ::1). Before a
// connection becomes a WebSocket its Host header must name the loopback
// interface with the port; then its Origin must be allowed and, with a token
// set, the token presented (query parameter "token" or a first message
// {"type":"token","token":...}). Only then does the client hear anything.
class LocalService : public QObject {
    Q_OBJECT

public:
    LocalService(const ServiceSettings& settings, ReadingEngine& engine);
    ~LocalService() override;

    // Starts listening; the reason in words when neither address could be had.
    std::optional<QString> Listen();
    quint16 Port() const { return PortNumber; }
    // Connections admitted and not yet closed.
    int AdmittedClients() const;

private:
    struct Client {
        bool Admitted = false;
        MessageRate Rate;
    };

    void AcceptConnections(QTcpServer& server);
    void ExamineHandshake(QTcpSocket* socket);
    void RejectHandshake(QTcpSocket* socket, const char* status);
    // The connection no longer counts as waiting for its request.
    void EndHandshake(QTcpSocket* socket);
    void AcceptWebSocket();
    void Admit(QWebSocket* socket);
    void Refuse(QWebSocket* socket, const QString& reason);
    void Receive(QWebSocket* socket, const QString& text);
    void Answer(QWebSocket* socket, const QString& text);
    void Forget(QWebSocket* socket);
    void Broadcast(const QByteArray& message);
    void ConnectEngine();
    int OpenConnections() const;

    ServiceSettings Settings;
    QStringList Origins;
    ReadingEngine& Engine;
    quint16 PortNumber;
    std::array<QTcpServer, 2> Listeners;
    QWebSocketServer Upgrader;
    int PendingHandshakes = 0;
    std::unordered_map<QWebSocket*, Client> Clients;
};

// The service as the settings file and the --service switch ask for it,
// listening; nothing when it is off. A port that cannot be had is told on
// standard error, and the program runs on without the service.
std::unique_ptr<LocalService> StartLocalService(const std::filesystem::path& settingsFile,
                                                bool switchedOn, ReadingEngine& engine);
