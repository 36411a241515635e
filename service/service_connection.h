#pragma once

#include "service/websocket_frames.h"

#include <QObject>
#include <QString>
#include <QUrl>

class QTcpSocket;

// One client of the local service once its connection is a WebSocket: reads
// its frames, answers its pings and its closing, and sends the service's
// messages. Every frame is announced before what it carries is handled, so
// that the service can count frames of any kind and close the connection.
class ServiceConnection : public QObject {
    Q_OBJECT

public:
    // Takes the socket over (its request head already answered).
    ServiceConnection(QTcpSocket* socket, const QString& origin, const QUrl& target,
                      QObject* parent);

    const QString& Origin() const { return OriginHeader; }
    const QUrl& Target() const { return RequestTarget; }
    // Neither closing nor closed: frames are read and messages sent.
    bool IsOpen() const;
    // Sends a text message; a client that no longer reads what it is sent
    // is let go once kMaxUnsentBytes wait, before it fills the memory.
    void SendText(const QByteArray& utf8);
    void Ping();
    // Sends the close frame and ends the connection once it is out.
    void Close(quint16 code, const QString& reason);
    void Abort();
    // Handles what has arrived so far; the service calls it once it is
    // listening to the signals.
    void ReadFrames();

signals:
    void FrameArrived();
    void TextReceived(const QString& text);
    void BinaryReceived();
    void PongReceived();
    void Closed();

private:
    void Send(const QByteArray& frame);
    void Handle(const WebSocketEvent& event);

    QTcpSocket* Socket;
    QString OriginHeader;
    QUrl RequestTarget;
    WebSocketReader Reader;
    bool Closing = false;
};
