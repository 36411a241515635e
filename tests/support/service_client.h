#pragma once

#include "tests/support/qt_wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>

#include <memory>

// A WebSocket client of the local service that keeps every message it gets.
class ServiceClient {
public:
    explicit ServiceClient(quint16 port, const QString& origin = {}, const QString& query = {})
        : Socket(origin) {
        QObject::connect(&Socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            Messages.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        QObject::connect(&Socket, &QWebSocket::disconnected, [this] { Closed = true; });
        QUrl url(QStringLiteral("ws://127.0.0.1:%1/").arg(port));
        url.setQuery(query);
        Socket.open(url);
    }

    QStringList Types() const {
        QStringList types;
        for (const QJsonObject& message : Messages) {
            types.append(message[QStringLiteral("type")].toString());
        }
        return types;
    }
    // The first message of that type, an empty object when none came.
    QJsonObject First(const QString& type) const {
        for (const QJsonObject& message : Messages) {
            if (message[QStringLiteral("type")].toString() == type) {
                return message;
            }
        }
        return {};
    }
    bool WaitFor(const QString& type, int count = 1, int limitMs = 20000) {
        return RunEventLoopUntil([&] { return Types().count(type) >= count; }, limitMs);
    }
    bool WaitUntilClosed(int limitMs = 10000) {
        return RunEventLoopUntil([&] { return Closed; }, limitMs);
    }
    void Send(const QString& text) { Socket.sendTextMessage(text); }

    // Before the socket, so that they outlive it: it may still report while
    // it goes.
    QList<QJsonObject> Messages;
    bool Closed = false;
    QWebSocket Socket;
};

// A port that nothing listens on at the moment.
inline quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The answer of the service to a request written by hand: its status line,
// or the empty text when it only closed.
inline QByteArray RawHandshakeAnswer(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) {
        return "no connection";
    }
    socket.write(request);
    QByteArray answer;
    RunEventLoopUntil(
        [&] {
            answer += socket.readAll();
            return answer.contains("\r\n") || socket.state() != QAbstractSocket::ConnectedState;
        },
        10000);
    answer += socket.readAll();
    return answer.left(answer.indexOf("\r\n"));
}
