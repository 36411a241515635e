#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// The WebSocket wire format as the local service speaks it: it reads the
// frames of clients and writes its own, unmasked and whole.

// What a client's frames amount to, one event a frame. A fault ends the
// connection with its close code; nothing is read after it.
struct WebSocketEvent {
    enum class Kind { Fragment, Text, Binary, Ping, Pong, Close, Fault };
    Kind What = Kind::Fault;
    QByteArray Data;  // a whole message's bytes; a ping's payload
    quint16 Code = 0; // with Close (when the client gave one) and Fault
    QString Reason;   // with Fault
};

inline constexpr quint16 kCloseNormal = 1000;
inline constexpr quint16 kCloseProtocolError = 1002;
inline constexpr quint16 kCloseInvalidData = 1007;
inline constexpr quint16 kClosePolicyViolated = 1008;
inline constexpr quint16 kCloseTooBig = 1009;

// Reads the frames of one client as its bytes arrive. A frame must be
// masked, as every client's is; a message (all its fragments) may hold
// `maxMessageBytes`, and a larger one is refused as soon as its length is
// known, before its bytes are kept.
class WebSocketReader {
public:
    explicit WebSocketReader(qsizetype maxMessageBytes) : MaxMessageBytes(maxMessageBytes) {}

    std::vector<WebSocketEvent> Read(QByteArrayView bytes);

private:
    struct Header {
        bool Final = false;
        int OpCode = 0;
        qsizetype Length = 0;
        qsizetype Size = 0; // of the header, mask included
        std::array<char, 4> Mask{};
    };
    // The header at the start of the buffer; nothing while it is incomplete.
    // A header that breaks the protocol is a fault.
    std::optional<Header> TakeHeader(std::optional<WebSocketEvent>& fault) const;
    WebSocketEvent Deliver(const Header& header, QByteArray payload);
    WebSocketEvent EndMessage(QByteArray message);
    WebSocketEvent CloseEvent(const QByteArray& payload);

    qsizetype MaxMessageBytes;
    QByteArray Buffer;
    QByteArray Message;     // the fragments of an unfinished message
    int MessageOpCode = -1; // its kind, -1 while none is open
    bool Failed = false;
};

// A frame of the service: final, unmasked.
inline constexpr int kOpText = 0x1;
inline constexpr int kOpClose = 0x8;
inline constexpr int kOpPing = 0x9;
inline constexpr int kOpPong = 0xA;
QByteArray ServerFrame(int opCode, QByteArrayView payload);
// A close frame with its code and reason (cut to what a control frame holds).
QByteArray CloseFrame(quint16 code, const QString& reason);
// Whether a close frame may carry the code: 1000 to 1003, 1007 to 1014 and
// 3000 to 4999. 1005, 1006 and 1015 only ever stand for a missing code or a
// lost connection and are never sent.
bool IsSendableCloseCode(quint16 code);

// The answer that turns a request with this Sec-WebSocket-Key into a
// WebSocket.
QByteArray UpgradeResponse(const QByteArray& key);
