// The WebSocket frames of the local service's clients, read as they arrive,
// and the service's own frames.

#include "service/websocket_frames.h"
#include "tests/support/raw_websocket.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Small enough to reach with short test messages, and below 126, so that messages at the limit and
// one byte over it both have their length in the short header.
constexpr qsizetype kLimit = 64;
using Kind = WebSocketEvent::Kind;

// A complete message in one final frame, masked as a client's frames must be.
QByteArray Text(const QByteArray& text) {
    return ClientFrame(true, 0x1, text);
}

// Holds what an event says in a form that can be compared. The defaulted comparison lets whole
// lists of events be checked at once.
struct Seen {
    Kind What;
    QByteArray Data;
    quint16 Code;
    bool operator==(const Seen&) const = default;
};

// Feeds the bytes to one new reader in pieces and gathers all its events, so what the reader
// remembers between pieces is tested too. The last piece may be shorter: 9 bytes in pieces of 4 go
// in as 4, 4 and 1. A piece must be at least 1, or the loop would not end.
std::vector<Seen> ReadAll(const QByteArray& bytes, qsizetype piece) {
    WebSocketReader reader(kLimit);
    std::vector<Seen> seen;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        for (const WebSocketEvent& event :
             reader.Read(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)))) {
            seen.push_back({event.What, event.Data, event.Code});
        }
    }
    return seen;
}

} // namespace

TEST(WebSocketFrames, ClientFramesGiveOneEventEachWhateverPiecesTheyComeIn) {
    // Five characters of three bytes each. The cut after 4 bytes falls inside the second
    // character, so neither fragment is valid UTF-8 alone and the text can only be judged once it
    // is whole.
    const QByteArray thai = QStringLiteral("สมชาย").toUtf8();
    const struct {
        const char* Case;
        QByteArray Bytes;
        // The code is 0 unless the event is a fault or a close that gives one. Faults use 1002 for
        // broken protocol, 1007 for bad UTF-8 and 1009 for too much data. A fault is the last
        // event, so the good frame after the unmasked one gives nothing. The ping of 126 bytes is
        // also over the limit, yet gives 1002: the rule for control frames goes first.
        std::vector<Seen> Expected;
    } cases[] = {
        {"a text", Text("hello"), {{Kind::Text, "hello", 0}}},
        {"an empty text", Text(""), {{Kind::Text, "", 0}}},
        {"a binary message", ClientFrame(true, 0x2, "\x01\x02"), {{Kind::Binary, "\x01\x02", 0}}},
        {"a message in fragments with a ping between them",
         ClientFrame(false, 0x1, thai.left(4)) + ClientFrame(true, 0x9, "p") +
             ClientFrame(false, 0x0, "") + ClientFrame(true, 0x0, thai.mid(4)),
         {{Kind::Fragment, "", 0},
          {Kind::Ping, "p", 0},
          {Kind::Fragment, "", 0},
          {Kind::Text, thai, 0}}},
        {"a pong, and a close with its code",
         ClientFrame(true, 0xA, "") + ClientFrame(true, 0x8,
                                                  "\x03\xe9"
                                                  "bye"),
         {{Kind::Pong, "", 0}, {Kind::Close, "", 1001}}},
        {"the largest message",
         Text(QByteArray(kLimit, 'x')),
         {{Kind::Text, QByteArray(kLimit, 'x'), 0}}},
        {"an unmasked frame",
         ClientFrame(true, 0x1, "hi", false) + Text("after"),
         {{Kind::Fault, "", 1002}}},
        {"reserved bits", QByteArray("\xC1\x80k3y!", 6), {{Kind::Fault, "", 1002}}},
        {"an unknown opcode", ClientFrame(true, 0x3, "x"), {{Kind::Fault, "", 1002}}},
        {"a continuation of nothing", ClientFrame(true, 0x0, "x"), {{Kind::Fault, "", 1002}}},
        {"a message inside a message",
         ClientFrame(false, 0x1, "a") + Text("b"),
         {{Kind::Fragment, "", 0}, {Kind::Fault, "", 1002}}},
        {"a fragmented ping", ClientFrame(false, 0x9, ""), {{Kind::Fault, "", 1002}}},
        {"a ping too long for a control frame",
         ClientFrame(true, 0x9, QByteArray(126, 'p')),
         {{Kind::Fault, "", 1002}}},
        {"a message over the limit", Text(QByteArray(kLimit + 1, 'x')), {{Kind::Fault, "", 1009}}},
        {"fragments over the limit",
         ClientFrame(false, 0x1, QByteArray(kLimit, 'x')) + ClientFrame(true, 0x0, "y"),
         {{Kind::Fragment, "", 0}, {Kind::Fault, "", 1009}}},
        {"a text that is not UTF-8", Text("\xff\xfe"), {{Kind::Fault, "", 1007}}},
        {"a close without a code", ClientFrame(true, 0x8, ""), {{Kind::Close, "", 0}}},
        {"a close of one byte", ClientFrame(true, 0x8, "\x03"), {{Kind::Fault, "", 1002}}},
        {"a close whose reason is not UTF-8",
         ClientFrame(true, 0x8, "\x03\xe8\xff"),
         {{Kind::Fault, "", 1007}}},
        {"the highest code of an application",
         ClientFrame(true, 0x8, "\x13\x87"),
         {{Kind::Close, "", 4999}}},
    };
    for (const auto& c : cases) {
        // Once in one piece and once byte by byte, which splits every header, mask and character.
        // The events must be the same.
        for (const qsizetype piece : {c.Bytes.size(), qsizetype{1}}) {
            EXPECT_EQ(ReadAll(c.Bytes, piece), c.Expected) << c.Case << ", pieces of " << piece;
        }
    }
}

// A close frame's code must be one a peer may send: the others, 1005, 1006
// and 1015 among them, are a protocol error and never echoed.
TEST(WebSocketFrames, CloseCodesThatMayNotBeSentFailTheConnection) {
    for (const quint16 code : {0, 999, 1004, 1005, 1006, 1015, 1016, 2999, 5000, 65535}) {
        QByteArray payload;
        // The code goes out high byte first: 1005 is 0x03ED, so the bytes are 03 and ED.
        payload.append(static_cast<char>(code >> 8)).append(static_cast<char>(code & 0xFF));
        // The 6 are the two header bytes and the four of the mask, so the frame is read in one
        // piece.
        EXPECT_EQ(ReadAll(ClientFrame(true, 0x8, payload), payload.size() + 6),
                  (std::vector<Seen>{{Kind::Fault, "", 1002}}))
            << code;
        EXPECT_FALSE(IsSendableCloseCode(code)) << code;
    }
    // The edges of the allowed ranges, next to the refused 1016, 2999 and 5000 above.
    for (const quint16 code : {1000, 1003, 1007, 1014, 3000, 4999}) {
        EXPECT_TRUE(IsSendableCloseCode(code)) << code;
    }
}

// A length over the limit is refused as soon as the header says it, before
// the client has sent (or the service kept) the bytes.
TEST(WebSocketFrames, AHugeLengthIsRefusedFromItsHeader) {
    WebSocketReader reader(kLimit);
    // A final, masked text frame whose length is in the eight-byte form and is the largest allowed
    // there. Not even the mask has come, yet the fault is already given.
    const QByteArray header("\x81\xFF\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10);
    const std::vector<WebSocketEvent> events = reader.Read(header);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].Code, kCloseTooBig);
    EXPECT_TRUE(reader.Read(Text("more")).empty()) << "nothing is read after a fault";
}

TEST(WebSocketFrames, TheServiceSendsWholeUnmaskedFramesAndAnswersTheHandshake) {
    // The sizes on both sides of each change of header: up to 125 the length fits in the second
    // byte, up to 65535 it takes two more bytes, and beyond that eight. That gives headers of 2, 4
    // and 10 bytes.
    for (const qsizetype size : {0, 125, 126, 65535, 65536}) {
        const QByteArray frame = ServerFrame(kOpText, QByteArray(size, 'x'));
        const qsizetype header = size < 126 ? 2 : size < 65536 ? 4 : 10;
        ASSERT_EQ(frame.size(), header + size) << size;
        EXPECT_EQ(static_cast<unsigned char>(frame[0]), 0x81);
        EXPECT_EQ(static_cast<unsigned char>(frame[1]) & 0x80, 0) << "unmasked";
    }
    // A reason too long for a control frame is cut between characters.
    const QByteArray close = CloseFrame(1008, "x" + QString(100, QChar(0x0E01)));
    EXPECT_EQ(close.left(5), QByteArray("\x88\x7B\x03\xF0x", 5)) << "code and 1 + 40 × 3 bytes";
    EXPECT_EQ(close.size(), 2 + 2 + 1 + 40 * 3);
    // The example of the WebSocket standard.
    EXPECT_TRUE(UpgradeResponse("dGhlIHNhbXBsZSBub25jZQ==")
                    .contains("\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"));
}
