#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

// The limits of the local service: a page that floods it, sends huge
// messages or opens connection after connection never reaches the window.
inline constexpr int kMaxServiceClients = 64;
// Connections still sending their request head, and WebSockets that owe
// their token, each have places of their own.
inline constexpr int kMaxUnfinishedHeads = 64;
inline constexpr int kMaxAwaitingToken = 16;
inline constexpr int kMaxMessageBytes = 4096;
inline constexpr int kMaxFramesPerSecond = 20;
inline constexpr int kMaxRequestHeadBytes = 8192;
inline constexpr int kHandshakeMilliseconds = 5000;

// The head of an HTTP request once it is complete (up to the blank line),
// nothing while more is to come.
std::optional<QByteArray> RequestHead(const QByteArray& received);
// The value of a header of a request head (name in any letter case), without
// the blanks around it; nothing when the header is missing.
std::optional<QByteArray> HeaderValue(const QByteArray& head, const QByteArray& name);
// Every header line is "name: value" with no blank before the colon and
// none folded, and Host and Origin come at most once each.
bool HasWellFormedHeaders(const QByteArray& head);

// The address a request asks for ("/?token=..."), from its request line.
QUrl RequestTarget(const QByteArray& head);
// The Sec-WebSocket-Key of an HTTP/1.1 GET for a WebSocket of the version
// this service speaks (13), its Connection listing "upgrade" and its Upgrade
// "websocket" (any letter case), the key 16 bytes in strict base64; nothing
// when the request is not one.
std::optional<QByteArray> WebSocketKey(const QByteArray& head);

// Whether a Host header names this computer's loopback interface with the
// service's port: "localhost:P", "127.0.0.1:P" or "[::1]:P". Any other name
// is what a page would send after pointing its own domain at 127.0.0.1.
bool IsLoopbackHost(const QByteArray& host, quint16 port);

// The allowed origins of the ORIGINS setting, separated by blanks.
QStringList AllowedOrigins(const QString& setting);
// A browser always sends its page's origin; it must be listed exactly. A
// program that sends none is no web page and may connect. "null", which any
// site's sandboxed frame sends, is never allowed, whatever the list says.
bool IsAllowedOrigin(const QString& origin, const QStringList& allowed);

// A warning for each allowed origin served as plain http from another
// machine: anyone on the way can change that page, and it then reads cards.
std::vector<QString> OriginWarnings(const QStringList& allowed);

// Compares in a time that does not depend on where the texts differ.
bool TokenMatches(const QString& given, const QString& expected);

// What becomes of a connection by the bytes it has sent so far (at most one
// more than kMaxRequestHeadBytes): it may become a WebSocket once its request
// head is complete, names the loopback interface with the port as Host, has
// no Origin or an allowed one, and asks for a WebSocket.
// A client must wait for the upgrade before it sends anything more: bytes
// behind the head would be handled before the service's limits apply.
enum class HandshakeVerdict {
    Incomplete,
    TooLarge,
    Forbidden,
    NotWebSocket,
    WrongVersion, // a WebSocket of another version: told which one is spoken
    DataBehindHead,
    Upgrade
};
HandshakeVerdict ExamineRequestHead(const QByteArray& received, quint16 port,
                                    const QStringList& allowedOrigins);

// What becomes of a new WebSocket by its Origin and the token of its request
// (empty for none): an origin not allowed is refused; without a token set,
// or with the right token, it is admitted; a wrong token is refused, and no
// token makes it wait for one in its first message.
enum class Admission { Admit, RefuseOrigin, RefuseToken, AwaitToken };
Admission AdmitConnection(const QString& origin, const QString& token, const QStringList& allowed,
                          const QString& expectedToken);

// Wrong tokens, whoever gives them: after kWrongTokensAllowed within a
// minute no token is even compared for kTokenPauseMilliseconds, so that
// guessing gets nowhere.
inline constexpr int kWrongTokensAllowed = 5;
inline constexpr qint64 kTokenPauseMilliseconds = 10000;
class TokenAttempts {
public:
    // Whether a token given at this moment may be compared at all.
    bool Allowed(qint64 nowMilliseconds) const;
    void Wrong(qint64 nowMilliseconds);

private:
    std::vector<qint64> WrongAt; // within the last minute
    qint64 PausedUntil = -1;
};

// An admitted client is pinged this often, and closed once it has not been
// heard (a message or the answer to a ping) for kPingsMissed times as long,
// a minute; a browser answers pings by itself while its page is open.
inline constexpr int kPingMilliseconds = 20000;
inline constexpr int kPingsMissed = 3;
// A client that does not read what it is sent is closed when this much
// waits to go out, before it can fill the memory of the program.
inline constexpr qint64 kMaxUnsentBytes = 1024 * 1024;

// A client that must give a token has this long to do so.
inline constexpr int kTokenDeadlineMilliseconds = 3000;

// Counts a client's frames (of any kind) in the current second.
class FrameRate {
public:
    // Whether one more frame at this moment stays within the limit.
    bool Admit(qint64 nowMilliseconds);

private:
    qint64 SecondStart = -1;
    int Count = 0;
};
