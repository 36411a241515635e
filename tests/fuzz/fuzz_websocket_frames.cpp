// What a client sends the local service once its connection is a
// WebSocket: its frames, in pieces of any size.

#include "service/websocket_frames.h"
#include "tests/fuzz/fuzz_support.h"

#include <QStringDecoder>

namespace {

constexpr qsizetype kLimit = 256;

bool IsUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

// The first byte chooses the size of the pieces the rest arrives in.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const qsizetype piece = 1 + data[0] % 32;
    const QByteArrayView bytes(data + 1, static_cast<qsizetype>(size - 1));
    WebSocketReader reader(kLimit);
    bool failed = false;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        for (const WebSocketEvent& event :
             reader.Read(bytes.sliced(at, std::min(piece, bytes.size() - at)))) {
            FuzzCheck(!failed, "nothing is read after a fault");
            FuzzCheck(event.Data.size() <= kLimit, "no message beyond the limit");
            switch (event.What) {
            case WebSocketEvent::Kind::Text:
                FuzzCheck(IsUtf8(event.Data), "a text is UTF-8");
                break;
            case WebSocketEvent::Kind::Ping:
                FuzzCheck(event.Data.size() <= 125, "a ping fits a control frame");
                break;
            case WebSocketEvent::Kind::Close:
                // Echoed back as it is: never a code that stands for no code
                // or a lost connection.
                FuzzCheck(event.Code != 1005 && event.Code != 1006 && event.Code != 1015 &&
                              (event.Code == 0 || (event.Code >= 1000 && event.Code < 5000)),
                          "a close's code may be sent");
                break;
            case WebSocketEvent::Kind::Fault:
                failed = true;
                FuzzCheck(event.Code >= 1002 && event.Code <= 1009, "a fault has a close code");
                break;
            default:
                break;
            }
        }
    }
    return 0;
}
