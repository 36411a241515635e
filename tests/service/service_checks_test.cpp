// The local service's checks of a request before it becomes a WebSocket,
// and of a WebSocket before it hears anything.

#include "service/service_checks.h"

#include <gtest/gtest.h>

namespace {

// Puts the service's gates through tables of cases, with no socket or clock: raw request bytes
// give a verdict, an origin and token an admission, a list of origins its warnings, and the times
// of wrong tokens a pause. The head and admission tests share one list of allowed origins. Times
// are handed in as plain milliseconds, so a minute passes without waiting.
constexpr quint16 kPort = 47811;
// Listing null does not let it in: the tests below expect a null origin to be refused although it
// stands here. Without the entry they would show no more than the refusal of an unlisted origin.
const QStringList kOrigins{"http://127.0.0.1:8080", "null", "https://his.example"};

const QByteArray kWebSocketHeaders = "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                     "Sec-WebSocket-Version: 13\r\n";

// Header lines passed in must bring their own CRLF, since the WebSocket headers are joined
// straight on. The last blank line completes the head, so the incomplete case is written out
// without this helper.
QByteArray Head(const QByteArray& headers) {
    return "GET / HTTP/1.1\r\n" + headers + kWebSocketHeaders + "\r\n";
}

// A missing Origin passes, but one that is present must match a listed one exactly: a trailing
// slash is enough for Forbidden. Doubled Host or Origin lines, a space before the colon and a
// folded line give NotWebSocket even where the values are allowed. The oversized head has no
// closing blank line either, yet gives TooLarge and not Incomplete.
TEST(ServiceChecks, ARequestHeadUpgradesOnlyForTheLoopbackAndAnAllowedOrigin) {
    const struct {
        QByteArray Received;
        HandshakeVerdict Verdict;
    } cases[] = {
        {Head("Host: 127.0.0.1:47811\r\n"), HandshakeVerdict::Upgrade},
        {Head("Host: localhost:47811\r\nOrigin: http://127.0.0.1:8080\r\n"),
         HandshakeVerdict::Upgrade},
        {Head("Host: [::1]:47811\r\norigin: https://his.example\r\n"), HandshakeVerdict::Upgrade},
        {Head("Host: localhost:47811\r\nOrigin: http://evil.example\r\n"),
         HandshakeVerdict::Forbidden},
        {Head("Host: localhost:47811\r\nOrigin: null\r\n"), HandshakeVerdict::Forbidden},
        {Head("Host: localhost:47811\r\nOrigin:\r\n"), HandshakeVerdict::Forbidden},
        {Head("Host: localhost:47811\r\nOrigin: http://127.0.0.1:8080/\r\n"),
         HandshakeVerdict::Forbidden},
        {Head("Host: evil.example:47811\r\n"), HandshakeVerdict::Forbidden},
        {Head("Host: 127.0.0.1\r\n"), HandshakeVerdict::Forbidden},
        {Head(""), HandshakeVerdict::Forbidden},
        {Head("Host: 127.0.0.1:47811\r\n") + "\x81\x85", HandshakeVerdict::DataBehindHead},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1:47811\r\n", HandshakeVerdict::Incomplete},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1:47811\r\n\r\n", HandshakeVerdict::NotWebSocket},
        {"POST / HTTP/1.1\r\nHost: 127.0.0.1:47811\r\n" + kWebSocketHeaders + "\r\n",
         HandshakeVerdict::NotWebSocket},
        {Head("Host: 127.0.0.1:47811\r\n").replace("Version: 13", "Version: 8"),
         HandshakeVerdict::WrongVersion},
        {Head("Host: 127.0.0.1:47811\r\n").replace("dGhlIHNhbXBsZSBub25jZQ==", "c2hvcnQ="),
         HandshakeVerdict::NotWebSocket},
        {"GET / HTTP/1.1\r\nX: " + QByteArray(kMaxRequestHeadBytes, 'x'),
         HandshakeVerdict::TooLarge},
        {Head("Host: 127.0.0.1:47811\r\n").replace("HTTP/1.1", "HTTP/1.0"),
         HandshakeVerdict::NotWebSocket},
        {Head("Host: 127.0.0.1:47811\r\n").replace("Connection: Upgrade\r\n", ""),
         HandshakeVerdict::NotWebSocket},
        {Head("Host: 127.0.0.1:47811\r\n").replace("Connection: Upgrade", "Connection: close"),
         HandshakeVerdict::NotWebSocket},
        {Head("Host: 127.0.0.1:47811\r\n")
             .replace("Connection: Upgrade", "Connection: keep-alive, UPGRADE"),
         HandshakeVerdict::Upgrade},
        {Head("Host: 127.0.0.1:47811\r\n").replace("Upgrade: websocket", "Upgrade: WebSocket"),
         HandshakeVerdict::Upgrade},
        {Head("Host: 127.0.0.1:47811\r\n")
             .replace("dGhlIHNhbXBsZSBub25jZQ==", "dGhlIHNhbXBsZSBub25jZQ*="),
         HandshakeVerdict::NotWebSocket},
        {Head("Host: 127.0.0.1:47811\r\n")
             .replace("dGhlIHNhbXBsZSBub25jZQ==", "dGhlIHNhbXBs ZSBub25jZQ=="),
         HandshakeVerdict::NotWebSocket},
        {Head("Host: 127.0.0.1:47811\r\nHost: 127.0.0.1:47811\r\n"),
         HandshakeVerdict::NotWebSocket},
        {Head("Host: 127.0.0.1:47811\r\nOrigin: http://127.0.0.1:8080\r\n"
              "Origin: http://127.0.0.1:8080\r\n"),
         HandshakeVerdict::NotWebSocket},
        {Head("Host : 127.0.0.1:47811\r\n"), HandshakeVerdict::NotWebSocket},
        {Head("Host: 127.0.0.1:47811\r\n X: folded\r\n"), HandshakeVerdict::NotWebSocket},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExamineRequestHead(c.Received, kPort, kOrigins), c.Verdict)
            << c.Received.left(120).toStdString();
    }
}

// The origin is judged before the token: an unlisted one with the right token still gives
// RefuseOrigin. A missing token is waited for, while one a character short or long is refused, so
// comparing up to the shorter length would fail here.
TEST(ServiceChecks, AWebSocketIsAdmittedByItsOriginAndToken) {
    const struct {
        const char* Origin;
        const char* Token;
        // The token the service asks for; empty means that none is needed.
        const char* Expected;
        Admission Result;
    } cases[] = {
        {"http://127.0.0.1:8080", "", "", Admission::Admit},
        {"", "", "", Admission::Admit},
        {"null", "", "", Admission::RefuseOrigin},
        {"http://evil.example", "s3cret-s3cret-s3cret", "s3cret-s3cret-s3cret",
         Admission::RefuseOrigin},
        {"http://127.0.0.1:8080", "", "s3cret-s3cret-s3cret", Admission::AwaitToken},
        {"http://127.0.0.1:8080", "s3cret-s3cret-s3cret", "s3cret-s3cret-s3cret", Admission::Admit},
        {"", "s3cret-s3cret-s3cre", "s3cret-s3cret-s3cret", Admission::RefuseToken},
        {"", "s3cret-s3cret-s3cretX", "s3cret-s3cret-s3cret", Admission::RefuseToken},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AdmitConnection(c.Origin, c.Token, kOrigins, c.Expected), c.Result)
            << c.Origin << " / " << c.Token;
    }
}

TEST(ServiceChecks, PlainHttpOriginsOfOtherMachinesAreWarnedAbout) {
    const std::vector<QString> warnings =
        OriginWarnings({"http://127.0.0.1:8080", "http://localhost:3000", "http://[::1]:8080",
                        "https://his.example", "http://his.example", "http://10.0.0.5:8080"});
    // The three loopback spellings and the https origin drop out, leaving two of six in the order
    // given.
    ASSERT_EQ(warnings.size(), 2U);
    EXPECT_TRUE(warnings[0].startsWith("The allowed origin http://his.example is plain http"));
    EXPECT_TRUE(warnings[1].startsWith("The allowed origin http://10.0.0.5:8080 is plain http"));
}

TEST(ServiceChecks, FiveWrongTokensWithinAMinutePauseTheComparingOfTokens) {
    TokenAttempts attempts;
    for (const qint64 at : {0, 20000, 40000, 61000}) {
        attempts.Wrong(at);
    }
    attempts.Wrong(62000); // the first is more than a minute old: four within a minute
    EXPECT_TRUE(attempts.Allowed(62000));
    // Now 20000, 40000, 61000, 62000 and 63000 lie within one minute, which makes five and starts
    // the pause.
    attempts.Wrong(63000);
    EXPECT_FALSE(attempts.Allowed(63000));
    EXPECT_FALSE(attempts.Allowed(63000 + kTokenPauseMilliseconds - 1));
    EXPECT_TRUE(attempts.Allowed(63000 + kTokenPauseMilliseconds));
    // Without a fresh count, 40000, 61000, 62000, 63000 and 80000 would again be five within a
    // minute.
    attempts.Wrong(80000);
    EXPECT_TRUE(attempts.Allowed(80000)) << "the count starts again after a pause";
}

} // namespace
