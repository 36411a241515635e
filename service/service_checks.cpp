/*
 * Decides, from bytes and times alone, whether a connection may become a WebSocket and be
 * admitted. ExamineRequestHead cuts the head out with RequestHead, checks its form, then Host,
 * Origin, version and key, and the first check that fails gives the verdict. AdmitConnection
 * weighs the origin and token of a new WebSocket. TokenAttempts and FrameRate hold the only state,
 * and their callers pass the time in, so nothing here reads a clock or a socket.
 */
#include "service/service_checks.h"

std::optional<QByteArray> RequestHead(const QByteArray& received) {
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0) {
        return std::nullopt;
    }
    // Keeps the line end of the last header but not the blank line's: the whole head is two bytes
    // longer than what is returned, which ExamineRequestHead counts on.
    return received.left(end + 2);
}

namespace {

// The header lines of a head, after its request line.
QList<QByteArray> HeaderLines(const QByteArray& head) {
    QList<QByteArray> lines = head.split('\n');
    lines.removeFirst();
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    // The head ends in a line end, so the split leaves an empty last piece that IsHeaderLine would
    // refuse.
    lines.removeAll(QByteArray());
    return lines;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// "name: value", the name without blanks around it: a blank before the
// colon, or a line folded onto the one before, is no header.
bool IsHeaderLine(const QByteArray& line) {
    const qsizetype colon = line.indexOf(':');
    return colon > 0 && !IsBlank(line[0]) && !IsBlank(line[colon - 1]);
}

bool IsNamed(const QByteArray& line, const QByteArray& name) {
    const qsizetype colon = line.indexOf(':');
    return colon > 0 && line.left(colon).compare(name, Qt::CaseInsensitive) == 0;
}

// Whether a comma-separated header value lists the token, in any case.
bool ListsToken(const std::optional<QByteArray>& value, const QByteArray& token) {
    if (!value) {
        return false;
    }
    for (const QByteArray& item : value->split(',')) {
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool IsWebSocketVersion13(const QByteArray& head) {
    return HeaderValue(head, "Sec-WebSocket-Version") == QByteArray("13");
}

// 16 bytes in base64 with nothing else: 22 digits and "==".
bool IsWebSocketKey(const QByteArray& key) {
    const auto decoded =
        QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors);
    return key.size() == 24 && decoded && decoded.decoded.size() == 16;
}

} // namespace

std::optional<QByteArray> HeaderValue(const QByteArray& head, const QByteArray& name) {
    for (const QByteArray& line : HeaderLines(head)) {
        if (IsNamed(line, name)) {
            return line.mid(line.indexOf(':') + 1).trimmed();
        }
    }
    return std::nullopt;
}

bool HasWellFormedHeaders(const QByteArray& head) {
    int hosts = 0;
    int origins = 0;
    for (const QByteArray& line : HeaderLines(head)) {
        if (!IsHeaderLine(line)) {
            return false;
        }
        hosts += IsNamed(line, "Host") ? 1 : 0;
        origins += IsNamed(line, "Origin") ? 1 : 0;
    }
    // HeaderValue sees only the first of two equal headers, so a second Host or Origin would go
    // unchecked if it were let through.
    return hosts <= 1 && origins <= 1;
}

QUrl RequestTarget(const QByteArray& head) {
    const QList<QByteArray> words = head.left(head.indexOf('\n')).trimmed().split(' ');
    return QUrl(QString::fromUtf8(words.value(1)));
}

std::optional<QByteArray> WebSocketKey(const QByteArray& head) {
    const QList<QByteArray> requestLine = head.left(head.indexOf('\n')).trimmed().split(' ');
    const std::optional<QByteArray> key = HeaderValue(head, "Sec-WebSocket-Key");
    // Two blanks in a row make an extra empty word, so the request line must use single blanks.
    // Connection is searched as a list because a browser may send "keep-alive, Upgrade".
    if (requestLine.size() != 3 || requestLine[0] != "GET" || requestLine[2] != "HTTP/1.1" ||
        !ListsToken(HeaderValue(head, "Upgrade"), "websocket") ||
        !ListsToken(HeaderValue(head, "Connection"), "upgrade") || !IsWebSocketVersion13(head) ||
        !key || !IsWebSocketKey(*key)) {
        return std::nullopt;
    }
    return key;
}

bool IsLoopbackHost(const QByteArray& host, quint16 port) {
    const QByteArray suffix = ':' + QByteArray::number(port);
    // The whole value is compared, port included: for port 8080 "LOCALHOST:8080" passes, while
    // "localhost" and "localhost:80801" do not.
    for (const char* name : {"localhost", "127.0.0.1", "[::1]"}) {
        if (host.compare(QByteArray(name) + suffix, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QStringList AllowedOrigins(const QString& setting) {
    return setting.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool IsAllowedOrigin(const QString& origin, const QStringList& allowed) {
    return origin.isEmpty() || (origin != QStringLiteral("null") && allowed.contains(origin));
}

std::vector<QString> OriginWarnings(const QStringList& allowed) {
    std::vector<QString> warnings;
    for (const QString& origin : allowed) {
        const QUrl url(origin);
        // QUrl gives an IPv6 host without its brackets, hence "::1" here and "[::1]" in
        // IsLoopbackHost.
        const QString host = url.host();
        const bool local = host == QStringLiteral("localhost") ||
                           host == QStringLiteral("127.0.0.1") || host == QStringLiteral("::1");
        if (url.scheme() == QStringLiteral("http") && !local) {
            warnings.push_back(QStringLiteral("The allowed origin %1 is plain http from another "
                                              "machine: anyone on the way can change that page, "
                                              "and it then reads cards. Serve it over https.")
                                   .arg(origin));
        }
    }
    return warnings;
}

bool TokenMatches(const QString& given, const QString& expected) {
    const QByteArray a = given.toUtf8();
    const QByteArray b = expected.toUtf8();
    // The loop covers only the expected length, so without this start value "abcd" would match
    // "abc". Missing bytes count as zero, and no difference ends the loop early.
    unsigned difference = a.size() == b.size() ? 0 : 1;
    for (qsizetype index = 0; index < b.size(); ++index) {
        const char c = index < a.size() ? a[index] : '\0';
        difference |= static_cast<unsigned char>(c ^ b[index]);
    }
    return difference == 0;
}

HandshakeVerdict ExamineRequestHead(const QByteArray& received, quint16 port,
                                    const QStringList& allowedOrigins) {
    const std::optional<QByteArray> head = RequestHead(received);
    if (!head) {
        // 8192 bytes without a blank line may still grow into a head; one more is too many.
        return received.size() > kMaxRequestHeadBytes ? HandshakeVerdict::TooLarge
                                                      : HandshakeVerdict::Incomplete;
    }
    if (!HasWellFormedHeaders(*head)) {
        return HandshakeVerdict::NotWebSocket;
    }
    const std::optional<QByteArray> host = HeaderValue(*head, "Host");
    if (!host || !IsLoopbackHost(*host, port)) {
        return HandshakeVerdict::Forbidden;
    }
    // A page of another origin learns nothing, not even that the service runs.
    const std::optional<QByteArray> origin = HeaderValue(*head, "Origin");
    // IsAllowedOrigin takes an empty text for a client without Origin, so a header that is present
    // but empty has to be refused here.
    if (origin &&
        (origin->isEmpty() || !IsAllowedOrigin(QString::fromUtf8(*origin), allowedOrigins))) {
        return HandshakeVerdict::Forbidden;
    }
    // A missing version is no wrong version: it falls through to WebSocketKey, and the verdict is
    // NotWebSocket.
    if (HeaderValue(*head, "Sec-WebSocket-Version") && !IsWebSocketVersion13(*head)) {
        return HandshakeVerdict::WrongVersion;
    }
    if (!WebSocketKey(*head)) {
        return HandshakeVerdict::NotWebSocket;
    }
    return received.size() > head->size() + 2 ? HandshakeVerdict::DataBehindHead
                                              : HandshakeVerdict::Upgrade;
}

Admission AdmitConnection(const QString& origin, const QString& token, const QStringList& allowed,
                          const QString& expectedToken) {
    if (!IsAllowedOrigin(origin, allowed)) {
        return Admission::RefuseOrigin;
    }
    if (expectedToken.isEmpty() || (!token.isEmpty() && TokenMatches(token, expectedToken))) {
        return Admission::Admit;
    }
    return token.isEmpty() ? Admission::AwaitToken : Admission::RefuseToken;
}

bool TokenAttempts::Allowed(qint64 nowMilliseconds) const {
    return nowMilliseconds >= PausedUntil;
}

void TokenAttempts::Wrong(qint64 nowMilliseconds) {
    constexpr qint64 minute = 60000;
    // Wrong tokens at 0, 10000, 20000, 30000 and 40000 pause until 50000. The list then starts
    // afresh, so the next pause takes five more. An entry exactly a minute old no longer counts.
    std::erase_if(WrongAt, [nowMilliseconds](qint64 at) { return nowMilliseconds - at >= minute; });
    WrongAt.push_back(nowMilliseconds);
    if (static_cast<int>(WrongAt.size()) >= kWrongTokensAllowed) {
        PausedUntil = nowMilliseconds + kTokenPauseMilliseconds;
        WrongAt.clear();
    }
}

bool FrameRate::Admit(qint64 nowMilliseconds) {
    // The second starts with a frame, not on the clock, and refused frames count too: the 21st is
    // refused, and so is each after it until 1000 ms have passed since the first.
    if (SecondStart < 0 || nowMilliseconds - SecondStart >= 1000) {
        SecondStart = nowMilliseconds;
        Count = 0;
    }
    return ++Count <= kMaxFramesPerSecond;
}
