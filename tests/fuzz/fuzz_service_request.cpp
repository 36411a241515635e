// What a program sends the local service before its connection becomes a
// WebSocket: the request head's size, its Host, and the Origin and token
// that decide whether the WebSocket is admitted.

#include "service/service_checks.h"
#include "tests/fuzz/fuzz_support.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

constexpr quint16 kPort = 47811;
// The doubled space between the origins and the one at the end give the splitting empty pieces to
// deal with.
const QStringList kOrigins =
    AllowedOrigins(QStringLiteral("http://localhost:8080  https://counter.example "));
const QString kToken = QStringLiteral("s3cret-token");

// Said again here in the plainest words: the request line ends in HTTP/1.1
// and a Connection header lists "upgrade".
bool IsHttp11WithConnectionUpgrade(const QByteArray& head) {
    // Splitting at the line feed leaves a carriage return on each line, which the trimming below
    // removes. Lower case makes the comparisons ignore case.
    const QList<QByteArray> lines = head.toLower().split('\n');
    // The space before the version makes it a word of its own: "GET / HTTP/1.1" passes, "GET
    // /HTTP/1.1" does not.
    if (!lines.value(0).trimmed().endsWith(" http/1.1")) {
        return false;
    }
    for (const QByteArray& line : lines) {
        if (line.startsWith("connection:")) {
            // The 11 characters of "connection:" are skipped, so "Connection: keep-alive, Upgrade"
            // gives " keep-alive" and " upgrade". A header without the word does not end the
            // search, as a later one may hold it.
            for (const QByteArray& token : line.mid(11).split(',')) {
                if (token.trimmed() == "upgrade") {
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One byte more than the limit is kept, just enough for an unfinished head to count as too
    // large.
    const QByteArray received =
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
            .left(kMaxRequestHeadBytes + 1);
    const HandshakeVerdict verdict = ExamineRequestHead(received, kPort, kOrigins);
    // Checked in both directions: an unfinished head within the limit must get another verdict,
    // and so must a finished one.
    FuzzCheck((verdict == HandshakeVerdict::TooLarge) ==
                  (!RequestHead(received) && received.size() > kMaxRequestHeadBytes),
              "only a head without its end beyond the limit is too large");
    if (verdict != HandshakeVerdict::Upgrade) {
        return 0;
    }
    // The dereference rests on the Upgrade verdict being given only to a head whose end has
    // arrived.
    const QByteArray head = *RequestHead(received);
    FuzzCheck(IsLoopbackHost(HeaderValue(head, "Host").value_or(""), kPort),
              "only a loopback Host upgrades");
    FuzzCheck(WebSocketKey(head).has_value(), "only a request for a WebSocket upgrades");
    FuzzCheck(IsHttp11WithConnectionUpgrade(head),
              "only an HTTP/1.1 request with Connection: upgrade upgrades");
    const QString origin = QString::fromUtf8(HeaderValue(head, "Origin").value_or(""));
    FuzzCheck(IsAllowedOrigin(origin, kOrigins), "only an allowed origin or none upgrades");
    const QString token =
        QUrlQuery(RequestTarget(head)).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    const Admission admission = AdmitConnection(origin, token, kOrigins, kToken);
    // Each check of the form "not admitted, or a condition" reads as: if admitted, then the
    // condition holds. A refused connection passes it.
    FuzzCheck(admission != Admission::Admit || token == kToken, "only the right token is admitted");
    FuzzCheck(admission != Admission::Admit || origin.isEmpty() || kOrigins.contains(origin),
              "only an allowed origin is admitted");
    // The same origin and token are tried with no token configured. An allowed origin with the
    // token "x" must then be admitted, so any other outcome is accepted only where the origin was
    // already refused above.
    FuzzCheck(AdmitConnection(origin, token, kOrigins, {}) == Admission::Admit ||
                  admission == Admission::RefuseOrigin,
              "without a token set the origin alone decides");
    return 0;
}
