/*
 * Decodes the frames a client sends and builds those the server sends, along with the upgrade
 * response. Read gathers bytes in Buffer, TakeHeader judges a header as soon as its bytes are
 * there, and Deliver turns the unmasked payload into an event. Pieces of a message collect in
 * Message until EndMessage; MessageOpCode is negative while none is open. The first fault sets
 * Failed, after which Read ignores its input.
 */
#include "service/websocket_frames.h"

#include <QCryptographicHash>
#include <QStringDecoder>

#include <limits>

namespace {

constexpr int kOpContinuation = 0x0;
constexpr int kOpBinary = 0x2;
constexpr qsizetype kMaxControlPayload = 125;

WebSocketEvent Event(WebSocketEvent::Kind kind, QByteArray data = {}, quint16 code = 0) {
    return {kind, std::move(data), code, QString()};
}

WebSocketEvent Fault(quint16 code, const QString& reason) {
    return {WebSocketEvent::Kind::Fault, {}, code, reason};
}

bool IsControl(int opCode) {
    return (opCode & 0x8) != 0;
}

bool IsValidUtf8(const QByteArray& bytes) {
    // Stateless makes a character cut off at the end an error instead of something to finish in a
    // later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs only when the result is turned into a string, so hasError would have
    // nothing to report without this variable.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

quint64 BigEndian(QByteArrayView bytes) {
    quint64 value = 0;
    for (const char byte : bytes) {
        // The cast keeps bytes from 0x80 up from turning negative and setting the higher bits;
        // 0x01 0x2C gives 300.
        value = (value << 8) | static_cast<unsigned char>(byte);
    }
    return value;
}

} // namespace

std::vector<WebSocketEvent> WebSocketReader::Read(QByteArrayView bytes) {
    std::vector<WebSocketEvent> events;
    if (Failed) {
        return events;
    }
    Buffer.append(bytes);
    for (;;) {
        std::optional<WebSocketEvent> fault;
        const std::optional<Header> header = TakeHeader(fault);
        // No header and no fault means that bytes are missing. Events before a fault are still
        // returned, ahead of it.
        if (fault) {
            Failed = true;
            Buffer.clear();
            events.push_back(*fault);
            return events;
        }
        // An unfinished frame stays in Buffer whole, and its header is read anew on the next call.
        if (!header || Buffer.size() < header->Size + header->Length) {
            return events;
        }
        QByteArray payload = Buffer.mid(header->Size, header->Length);
        Buffer.remove(0, header->Size + header->Length);
        for (qsizetype index = 0; index < payload.size(); ++index) {
            // The four mask bytes repeat from the payload's start: byte 5 uses Mask[1].
            payload[index] = static_cast<char>(payload[index] ^ header->Mask[index % 4]);
        }
        events.push_back(Deliver(*header, std::move(payload)));
        if (events.back().What == WebSocketEvent::Kind::Fault) {
            Failed = true;
            Buffer.clear();
            return events;
        }
    }
}

std::optional<WebSocketReader::Header>
WebSocketReader::TakeHeader(std::optional<WebSocketEvent>& fault) const {
    if (Buffer.size() < 2) {
        return std::nullopt;
    }
    const auto first = static_cast<unsigned char>(Buffer[0]);
    const auto second = static_cast<unsigned char>(Buffer[1]);
    Header header;
    header.Final = (first & 0x80) != 0;
    header.OpCode = first & 0x0F;
    if ((first & 0x70) != 0) {
        fault = Fault(kCloseProtocolError, QStringLiteral("reserved bits set"));
        return std::nullopt;
    }
    if ((second & 0x80) == 0) {
        fault = Fault(kCloseProtocolError, QStringLiteral("unmasked frame"));
        return std::nullopt;
    }
    const int opCode = header.OpCode;
    if (opCode != kOpContinuation && opCode != kOpText && opCode != kOpBinary &&
        opCode != kOpClose && opCode != kOpPing && opCode != kOpPong) {
        fault = Fault(kCloseProtocolError, QStringLiteral("unknown opcode"));
        return std::nullopt;
    }
    const int shortLength = second & 0x7F;
    // 126 and 127 are marks for a longer length that follows in 2 or 8 bytes. With the 4 mask
    // bytes the header takes 6, 8 or 14 bytes.
    const qsizetype lengthBytes = shortLength == 126 ? 2 : shortLength == 127 ? 8 : 0;
    header.Size = 2 + lengthBytes + 4;
    if (Buffer.size() < 2 + lengthBytes) {
        return std::nullopt;
    }
    const quint64 length =
        lengthBytes == 0 ? shortLength : BigEndian(QByteArrayView(Buffer).sliced(2, lengthBytes));
    if (IsControl(opCode) && (!header.Final || length > kMaxControlPayload)) {
        fault = Fault(kCloseProtocolError, QStringLiteral("malformed control frame"));
        return std::nullopt;
    }
    const qsizetype held = opCode == kOpContinuation ? Message.size() : 0;
    // Checked before the payload arrives, so a huge announced length is not waited for. The length
    // stays unsigned until it is known to fit. With a limit of 4096 and 4000 bytes held, a
    // continuation may bring 96 more; this same check on earlier pieces keeps the difference from
    // going negative.
    if (length > static_cast<quint64>(MaxMessageBytes - held)) {
        fault = Fault(kCloseTooBig, QStringLiteral("message too large"));
        return std::nullopt;
    }
    header.Length = static_cast<qsizetype>(length);
    if (Buffer.size() < header.Size) {
        return std::nullopt;
    }
    std::copy_n(Buffer.constData() + header.Size - 4, 4, header.Mask.begin());
    return header;
}

// Control frames return before Message is touched, so a ping may come between the pieces of a
// message.
WebSocketEvent WebSocketReader::Deliver(const Header& header, QByteArray payload) {
    switch (header.OpCode) {
    case kOpPing:
        return Event(WebSocketEvent::Kind::Ping, std::move(payload));
    case kOpPong:
        return Event(WebSocketEvent::Kind::Pong);
    case kOpClose:
        return CloseEvent(payload);
    case kOpContinuation:
        if (MessageOpCode < 0) {
            return Fault(kCloseProtocolError, QStringLiteral("continuation of no message"));
        }
        break;
    default:
        if (MessageOpCode >= 0) {
            return Fault(kCloseProtocolError, QStringLiteral("message inside a message"));
        }
        MessageOpCode = header.OpCode;
        break;
    }
    Message.append(payload);
    if (!header.Final) {
        return Event(WebSocketEvent::Kind::Fragment);
    }
    return EndMessage(std::exchange(Message, {}));
}

// A close frame holds nothing, or a code a peer may send with a reason in
// UTF-8 behind it.
WebSocketEvent WebSocketReader::CloseEvent(const QByteArray& payload) {
    if (payload.isEmpty()) {
        // The code stays 0 here, which ServiceConnection answers with kCloseNormal.
        return Event(WebSocketEvent::Kind::Close);
    }
    if (payload.size() == 1) {
        return Fault(kCloseProtocolError, QStringLiteral("close frame of one byte"));
    }
    const auto code = static_cast<quint16>(BigEndian(QByteArrayView(payload).first(2)));
    if (!IsSendableCloseCode(code)) {
        return Fault(kCloseProtocolError, QStringLiteral("invalid close code"));
    }
    if (!IsValidUtf8(payload.mid(2))) {
        return Fault(kCloseInvalidData, QStringLiteral("close reason is not UTF-8"));
    }
    return Event(WebSocketEvent::Kind::Close, {}, code);
}

// The WebSocket standard keeps 1005, 1006 and 1015 for reporting a state locally; they may not
// stand in a frame.
bool IsSendableCloseCode(quint16 code) {
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) ||
           (code >= 3000 && code <= 4999);
}

WebSocketEvent WebSocketReader::EndMessage(QByteArray message) {
    const int opCode = std::exchange(MessageOpCode, -1);
    if (opCode == kOpBinary) {
        return Event(WebSocketEvent::Kind::Binary, std::move(message));
    }
    // The check waits for the whole message because a character may be split between two frames.
    if (!IsValidUtf8(message)) {
        return Fault(kCloseInvalidData, QStringLiteral("text is not UTF-8"));
    }
    return Event(WebSocketEvent::Kind::Text, std::move(message));
}

QByteArray ServerFrame(int opCode, QByteArrayView payload) {
    QByteArray frame;
    // 0x80 marks the frame as final: a message goes out in one piece. The length byte leaves the
    // mask bit clear, as servers do not mask. A payload of 300 bytes gets the length bytes 126, 1,
    // 44.
    frame.append(static_cast<char>(0x80 | opCode));
    const qsizetype length = payload.size();
    if (length < 126) {
        frame.append(static_cast<char>(length));
    } else if (length <= std::numeric_limits<quint16>::max()) {
        frame.append(static_cast<char>(126));
        frame.append(static_cast<char>(length >> 8));
        frame.append(static_cast<char>(length & 0xFF));
    } else {
        frame.append(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8) {
            frame.append(static_cast<char>((static_cast<quint64>(length) >> shift) & 0xFF));
        }
    }
    frame.append(payload);
    return frame;
}

QByteArray CloseFrame(quint16 code, const QString& reason) {
    QByteArray payload;
    payload.append(static_cast<char>(code >> 8));
    payload.append(static_cast<char>(code & 0xFF));
    QByteArray words = reason.toUtf8();
    // Cut on a character's start, so that the reason stays UTF-8.
    qsizetype size = std::min<qsizetype>(words.size(), kMaxControlPayload - 2);
    // words[size] is the first byte cut off. With a three-byte character at 122 to 124, size goes
    // from 123 to 122, and the whole character is left out.
    while (size < words.size() && size > 0 &&
           (static_cast<unsigned char>(words[size]) & 0xC0) == 0x80) {
        --size;
    }
    payload.append(words.first(size));
    return ServerFrame(kOpClose, payload);
}

QByteArray UpgradeResponse(const QByteArray& key) {
    // The key is hashed as the text the client sent, not decoded, followed by the GUID the
    // WebSocket standard fixes; the client compares the result with its own.
    const QByteArray accept = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                                       QCryptographicHash::Sha1)
                                  .toBase64();
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Accept: " +
           accept + "\r\n\r\n";
}
