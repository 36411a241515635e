#include "service/service_connection.h"

#include "service/service_checks.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

// Read a piece at a time, so that a client that sends much at once is
// stopped by its first offending frame, not after all of it is kept.
constexpr qint64 kReadPieceBytes = 16 * 1024;
// A closed connection whose client does not take the close frame goes
// anyway after this long.
constexpr int kClosingMilliseconds = 2000;

} // namespace

ServiceConnection::ServiceConnection(QTcpSocket* socket, const QString& origin, const QUrl& target,
                                     QObject* parent)
    : QObject(parent), Socket(socket), OriginHeader(origin), RequestTarget(target),
      Reader(kMaxMessageBytes) {
    Socket->setParent(this);
    connect(Socket, &QTcpSocket::readyRead, this, &ServiceConnection::ReadFrames);
    connect(Socket, &QTcpSocket::disconnected, this, &ServiceConnection::Closed);
}

bool ServiceConnection::IsOpen() const {
    return !Closing && Socket->state() == QAbstractSocket::ConnectedState;
}

void ServiceConnection::ReadFrames() {
    while (IsOpen() && Socket->bytesAvailable() > 0) {
        const QByteArray piece = Socket->read(kReadPieceBytes);
        for (const WebSocketEvent& event : Reader.Read(piece)) {
            if (!IsOpen()) {
                return;
            }
            emit FrameArrived();
            if (!IsOpen()) {
                return;
            }
            Handle(event);
        }
    }
}

void ServiceConnection::Handle(const WebSocketEvent& event) {
    switch (event.What) {
    case WebSocketEvent::Kind::Fragment:
        return;
    case WebSocketEvent::Kind::Text:
        emit TextReceived(QString::fromUtf8(event.Data));
        return;
    case WebSocketEvent::Kind::Binary:
        emit BinaryReceived();
        return;
    case WebSocketEvent::Kind::Ping:
        Send(ServerFrame(kOpPong, event.Data));
        return;
    case WebSocketEvent::Kind::Pong:
        emit PongReceived();
        return;
    case WebSocketEvent::Kind::Close:
        Close(event.Code != 0 ? event.Code : kCloseNormal, QString());
        return;
    case WebSocketEvent::Kind::Fault:
        Close(event.Code, event.Reason);
        return;
    }
}

void ServiceConnection::SendText(const QByteArray& utf8) {
    if (!IsOpen()) {
        return;
    }
    Send(ServerFrame(kOpText, utf8));
}

// Every frame counts toward the data a client leaves unread: one that never
// reads is let go before it fills the memory, pongs included.
void ServiceConnection::Send(const QByteArray& frame) {
    Socket->write(frame);
    Socket->flush();
    if (Socket->bytesToWrite() > kMaxUnsentBytes) {
        Abort();
    }
}

void ServiceConnection::Ping() {
    if (IsOpen()) {
        Socket->write(ServerFrame(kOpPing, {}));
    }
}

void ServiceConnection::Close(quint16 code, const QString& reason) {
    if (!IsOpen()) {
        return;
    }
    Closing = true;
    Socket->write(CloseFrame(code, reason));
    Socket->disconnectFromHost();
    QTimer::singleShot(kClosingMilliseconds, Socket, [socket = Socket] { socket->abort(); });
}

void ServiceConnection::Abort() {
    Closing = true;
    Socket->abort();
}
