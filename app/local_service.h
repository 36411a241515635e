#pragma once

#include "app/service_checks.h"
#include "card/card_read.h"
#include "settings/service_settings.h"

#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocketServer>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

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
    // pingMilliseconds: how often admitted clients are pinged (and the
    // silent ones closed); tests shorten it.
    LocalService(const ServiceSettings& settings, ReadingEngine& engine,
                 int pingMilliseconds = kPingMilliseconds);
    ~LocalService() override;

    // Starts listening on both loopback addresses; in words, each address
    // that could not be had.
    std::vector<QString> Listen();
    bool Listening() const;
    quint16 Port() const { return PortNumber; }
    // Connections admitted and not yet closed.
    int AdmittedClients() const;

private:
    struct Client {
        bool Admitted = false;
        qint64 LastHeard = 0; // milliseconds since the epoch
        QString Token;        // the token it must give; empty for none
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
    void RefuseWrongToken(QWebSocket* socket);
    QString NeededToken(const QString& origin) const;
    void Receive(QWebSocket* socket, const QString& text);
    void Answer(QWebSocket* socket, const QString& text);
    void Forget(QWebSocket* socket);
    void Broadcast(const QByteArray& message);
    // Sends, and closes a client that no longer reads what it is sent.
    void Send(QWebSocket* socket, const QByteArray& message);
    void PingOrCloseTheSilent();
    void Heard(QWebSocket* socket);
    void ConnectEngine();
    int OpenConnections() const;

    ServiceSettings Settings;
    QStringList Origins;
    ReadingEngine& Engine;
    quint16 PortNumber;
    std::array<QTcpServer, 2> Listeners;
    QWebSocketServer Upgrader;
    int PendingHandshakes = 0;
    TokenAttempts Attempts;
    QTimer PingTimer;
    std::unordered_map<QWebSocket*, Client> Clients;
};

// Why an address cannot be listened on, in words.
QString PortProblem(const QHostAddress& address, quint16 port, const QString& reason);

void TellOnStandardError(const QString& line);

// A new token for programs: 128 bits of the system's random source.
std::string MakeToken();

// The service as the settings file and the --service switch ask for it,
// listening; nothing when it is off. An address that cannot be had is told
// (one line each): whoever holds the port may pose as the service. With
// neither address the program runs on without the service.
std::unique_ptr<LocalService>
StartLocalService(const std::filesystem::path& settingsFile, bool switchedOn, ReadingEngine& engine,
                  const std::function<void(const QString&)>& tell = TellOnStandardError);
