#pragma once

#include "card/card_read.h"
#include "service/service_checks.h"
#include "settings/service_settings.h"

#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QTcpSocket;
class ReadingEngine;
class ServiceConnection;

// The local WebSocket service: web pages on this computer follow the reading
// engine's readers, cards and reads, and may ask it for a read as the read
// button does. It never talks to a card itself: no command reaches the card
// from a client.
//
// It listens on the loopback interface only (127.0.0.1 and ::1). Before a
// connection becomes a WebSocket its Host header must name the loopback
// interface with the port, and its Origin must be allowed; then, when it
// needs one, the token presented (query parameter "token" or a first
// message {"type":"token","token":...}). Only then does the client hear
// anything. Connections still sending their request and WebSockets still
// owing their token have places of their own, apart from the admitted
// clients': when those are taken, the oldest gives its place to the newest.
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
        FrameRate Rate;
    };

    void AcceptConnections(QTcpServer& server);
    void ExamineHandshake(QTcpSocket* socket);
    // Answers with the status (and the headers, each ended by CR LF) and closes.
    void RejectHandshake(QTcpSocket* socket, const char* status, const char* headers = "");
    // The connection no longer counts as waiting for its request.
    void EndHandshake(QTcpSocket* socket);
    void Upgrade(QTcpSocket* socket);
    void AcceptWebSocket(ServiceConnection* connection);
    void AwaitToken(ServiceConnection* connection);
    void Admit(ServiceConnection* connection);
    void Refuse(ServiceConnection* connection, const QString& reason);
    void RefuseWrongToken(ServiceConnection* connection);
    QString NeededToken(const QString& origin) const;
    void CountFrame(ServiceConnection* connection);
    void Receive(ServiceConnection* connection, const QString& text);
    void Answer(ServiceConnection* connection, const QString& text);
    void Forget(ServiceConnection* connection);
    void Broadcast(const QByteArray& message);
    void PingOrCloseTheSilent();
    void Heard(ServiceConnection* connection);
    void ConnectEngine();

    ServiceSettings Settings;
    QStringList Origins;
    ReadingEngine& Engine;
    quint16 PortNumber;
    std::array<QTcpServer, 2> Listeners;
    std::deque<QTcpSocket*> UnfinishedHeads;      // oldest first
    std::deque<ServiceConnection*> AwaitingToken; // oldest first
    TokenAttempts Attempts;
    QTimer PingTimer;
    std::unordered_map<ServiceConnection*, Client> Clients;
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
