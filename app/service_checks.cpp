#include "app/service_checks.h"

std::optional<QByteArray> RequestHead(const QByteArray& received) {
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0) {
        return std::nullopt;
    }
    return received.left(end + 2);
}

std::optional<QByteArray> HeaderValue(const QByteArray& head, const QByteArray& name) {
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QByteArray& line = lines[index];
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            return line.mid(colon + 1).trimmed();
        }
    }
    return std::nullopt;
}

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

bool IsAllowedOrigin(const QString& origin, const QStringList& allowed) {
    return origin.isEmpty() || allowed.contains(origin);
}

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

HandshakeVerdict ExamineRequestHead(const QByteArray& received, quint16 port) {
    const std::optional<QByteArray> head = RequestHead(received);
    if (!head) {
        return received.size() > kMaxRequestHeadBytes ? HandshakeVerdict::TooLarge
                                                      : HandshakeVerdict::Incomplete;
    }
    const std::optional<QByteArray> host = HeaderValue(*head, "Host");
    return host && IsLoopbackHost(*host, port) ? HandshakeVerdict::Upgrade
                                               : HandshakeVerdict::Forbidden;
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

bool MessageRate::Admit(qint64 nowMilliseconds) {
    if (SecondStart < 0 || nowMilliseconds - SecondStart >= 1000) {
        SecondStart = nowMilliseconds;
        Count = 0;
    }
    return ++Count <= kMaxMessagesPerSecond;
}
