#pragma once

#include "tests/support/qt_wait.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

// A client's WebSocket frame written by hand: masked unless asked
// otherwise, its length in the form its size needs (below 64 KiB).
inline QByteArray ClientFrame(bool final, int opCode, const QByteArray& payload,
                              bool masked = true) {
    QByteArray frame;
    frame.append(static_cast<char>((final ? 0x80 : 0) | opCode));
    const char mask = masked ? '\x80' : '\0';
    if (payload.size() < 126) {
        frame.append(static_cast<char>(mask | payload.size()));
    } else {
        frame.append(static_cast<char>(mask | 126));
        frame.append(static_cast<char>(payload.size() >> 8));
        frame.append(static_cast<char>(payload.size() & 0xFF));
    }
    const QByteArray key = "k3y!";
    if (masked) {
        frame.append(key);
    }
    for (qsizetype index = 0; index < payload.size(); ++index) {
        frame.append(masked ? static_cast<char>(payload[index] ^ key[index % 4]) : payload[index]);
    }
    return frame;
}

// A WebSocket client of the local service that writes whatever frames it
// is given and keeps what the service sends, to look at the service's
// frames themselves.
class RawWebSocket {
public:
    // Connects as a program (no Origin) asking for `target` ("/?token=...").
    RawWebSocket(quint16 port, const QByteArray& target) {
        Socket.connectToHost(QHostAddress::LocalHost, port);
        if (Socket.waitForConnected(5000)) {
            Socket.write("GET " + target +
                         " HTTP/1.1\r\nHost: localhost:" + QByteArray::number(port) +
                         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                         "Sec-WebSocket-Version: 13\r\n\r\n");
        }
        QObject::connect(&Socket, &QTcpSocket::readyRead, [this] { Received += Socket.readAll(); });
    }

    // Whether the upgrade came and the service said its first text.
    bool WaitForHello() {
        return RunEventLoopUntil([&] { return Received.contains("\"hello\""); });
    }
    void Write(const QByteArray& bytes) { Socket.write(bytes); }
    bool WaitUntilClosed(int limitMs = 10000) {
        return RunEventLoopUntil(
            [&] { return Socket.state() == QAbstractSocket::UnconnectedState; }, limitMs);
    }
    // The code of the service's close frame; 0 when none came.
    int CloseCode() const {
        const qsizetype start = Received.indexOf("\r\n\r\n");
        for (qsizetype at = start < 0 ? Received.size() : start + 4; at + 2 <= Received.size();) {
            const auto opCode = static_cast<unsigned char>(Received[at]) & 0x0F;
            qsizetype length = static_cast<unsigned char>(Received[at + 1]) & 0x7F;
            qsizetype header = 2;
            if (length == 126 && at + 4 <= Received.size()) {
                length = (static_cast<unsigned char>(Received[at + 2]) << 8) |
                         static_cast<unsigned char>(Received[at + 3]);
                header = 4;
            }
            if (opCode == 0x8 && length >= 2 && at + header + 2 <= Received.size()) {
                return (static_cast<unsigned char>(Received[at + header]) << 8) |
                       static_cast<unsigned char>(Received[at + header + 1]);
            }
            at += header + length;
        }
        return 0;
    }

    QByteArray Received;
    QTcpSocket Socket;
};
