/*
 * Judges requests to the local service without doing any network work itself. ExamineRequestHead
 * takes the bytes received so far, cuts out the head and checks host, origin and WebSocket headers
 * in that order; AdmitConnection then weighs origin and token. TokenAttempts and FrameRate keep
 * the only state here, and both get the time from the caller in milliseconds.
 */
#include "app/service_checks.h"

std::optional<QByteArray> RequestHead(const QByteArray& received) {
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0) {
        return std::nullopt;
    }
    // Keeps the line end of the last header and drops the blank line: "GET / HTTP/1.1\r\n\r\n" has
    // its end at 14 and gives 16 bytes.
    return received.left(end + 2);
}

std::optional<QByteArray> HeaderValue(const QByteArray& head, const QByteArray& name) {
    const QList<QByteArray> lines = head.split('\n');
    // Starts at 1 to pass over the request line. The first header of the name wins, and trimming
    // also removes the "\r" that splitting at "\n" leaves.
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QByteArray& line = lines[index];
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            return line.mid(colon + 1).trimmed();
        }
    }
    return std::nullopt;
}

QUrl RequestTarget(const QByteArray& head) {
    const QList<QByteArray> words = head.left(head.indexOf('\n')).trimmed().split(' ');
    // value(1) gives an empty word when the line has no second one, so the result is then an empty
    // URL.
    return QUrl(QString::fromUtf8(words.value(1)));
}

// Returns the key as it was sent, still in base64, and only if it decodes to 16 bytes.
std::optional<QByteArray> WebSocketKey(const QByteArray& head) {
    const QByteArray upgrade = HeaderValue(head, "Upgrade").value_or("").toLower();
    const std::optional<QByteArray> key = HeaderValue(head, "Sec-WebSocket-Key");
    if (!head.startsWith("GET ") || upgrade != "websocket" ||
        HeaderValue(head, "Sec-WebSocket-Version") != QByteArray("13") || !key ||
        QByteArray::fromBase64(*key).size() != 16) {
        return std::nullopt;
    }
    return key;
}

// The port is part of the comparison: for port 8080, "localhost:8080" passes while "localhost" and
// "localhost:80" do not.
bool IsLoopbackHost(const QByteArray& host, quint16 port) {
    const QByteArray suffix = ':' + QByteArray::number(port);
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

// An empty origin stands for a request without the header. "null" is refused even when listed,
// because browsers send it for many unrelated pages, such as sandboxed frames. Other origins must
// match an entry exactly, including case.
bool IsAllowedOrigin(const QString& origin, const QStringList& allowed) {
    return origin.isEmpty() || (origin != QStringLiteral("null") && allowed.contains(origin));
}

std::vector<QString> OriginWarnings(const QStringList& allowed) {
    std::vector<QString> warnings;
    for (const QString& origin : allowed) {
        const QUrl url(origin);
        const QString host = url.host();
        // QUrl gives an IPv6 host without its brackets, unlike the Host header in IsLoopbackHost.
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

// Runs through the whole expected token instead of stopping at the first difference, so the time
// taken does not tell how many characters were right. Unequal lengths start the difference at 1:
// "abcd" against "abc" fails although the three compared bytes agree.
bool TokenMatches(const QString& given, const QString& expected) {
    const QByteArray a = given.toUtf8();
    const QByteArray b = expected.toUtf8();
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
        // The limit applies only while the end of the head has not arrived; exactly the limit
        // still counts as incomplete.
        return received.size() > kMaxRequestHeadBytes ? HandshakeVerdict::TooLarge
                                                      : HandshakeVerdict::Incomplete;
    }
    const std::optional<QByteArray> host = HeaderValue(*head, "Host");
    if (!host || !IsLoopbackHost(*host, port)) {
        return HandshakeVerdict::Forbidden;
    }
    // A page of another origin learns nothing, not even that the service runs.
    const std::optional<QByteArray> origin = HeaderValue(*head, "Origin");
    if (origin &&
        (origin->isEmpty() || !IsAllowedOrigin(QString::fromUtf8(*origin), allowedOrigins))) {
        return HandshakeVerdict::Forbidden;
    }
    if (!WebSocketKey(*head)) {
        return HandshakeVerdict::NotWebSocket;
    }
    // The head lacks the blank line's two bytes, hence the 2. With a 16-byte head, 18 bytes
    // received mean Upgrade and 19 mean DataBehindHead.
    return received.size() > head->size() + 2 ? HandshakeVerdict::DataBehindHead
                                              : HandshakeVerdict::Upgrade;
}

// The origin is judged first, so a right token cannot make up for a wrong origin. With no expected
// token everyone left is admitted; otherwise a missing token may still follow, while a wrong one
// is refused.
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
    // Only the last minute counts: a wrong token at 0 is still held at 59999 and dropped at 60000.
    std::erase_if(WrongAt, [nowMilliseconds](qint64 at) { return nowMilliseconds - at >= minute; });
    WrongAt.push_back(nowMilliseconds);
    if (static_cast<int>(WrongAt.size()) >= kWrongTokensAllowed) {
        PausedUntil = nowMilliseconds + kTokenPauseMilliseconds;
        // Starts the count afresh, so the attempts that caused this pause do not bring on the next
        // one.
        WrongAt.clear();
    }
}

// Counts in windows of one second that open with a frame: one opened at 5000 lasts through 5999.
// Refused frames are counted too, but a new window starts again from zero.
bool FrameRate::Admit(qint64 nowMilliseconds) {
    if (SecondStart < 0 || nowMilliseconds - SecondStart >= 1000) {
        SecondStart = nowMilliseconds;
        Count = 0;
    }
    return ++Count <= kMaxFramesPerSecond;
}
