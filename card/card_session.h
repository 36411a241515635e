#pragma once

#include "card/apdu_answer.h"
#include "pcsc/raw.h"
#include "pcsc/reader.h"

#include <functional>
#include <memory>
#include <string>

// The program's one card connection, the exchanges of the reading sequence
// and of the diagnostic console, and the lines they write to the log panel.
// It has a binding and a context of its own and is used by one thread (the
// reading engine's card thread), so a call that never comes back holds
// nothing that the monitor or another connection needs.
class CardSession {
public:
    using LogSink = std::function<void(const std::string& line)>;

    CardSession(const std::string& libraryFile, LogSink addLog);
    ~CardSession();
    CardSession(const CardSession&) = delete;
    CardSession& operator=(const CardSession&) = delete;

    // The reader of the connection, open or last asked for; nothing before.
    TPCSCReader* Reader() const { return Line.get(); }
    bool IsConnected() const { return Line && Line->IsConnected(); }
    // When the library call now running began; nothing between calls.
    std::optional<std::chrono::steady_clock::time_point> CallStart() const {
        return Raw.CallStart();
    }

    // The reader the connection goes to from now on; a connection to
    // another reader is closed first, its card left as it is.
    TPCSCReader& Use(const std::string& readerName);
    // A shared connection to the card in that reader; E_NO_READERS_AVAILABLE
    // before any reader is used, and then nothing is logged.
    scard::Result ConnectShared();
    // Closes the connection, powering the card down, with its line in the
    // log; the line says so also when no connection was open.
    void CloseConnection();
    // Closes the connection quietly, the card left as it is for others.
    void Release();
    // One exchange with the card; a failure at the PC/SC level is logged
    // and marked in the answer.
    ApduAnswer Exchange(const std::string& commandHex);
    // Data as hex text; two hex digits for status 61xx without data; the
    // empty text for everything else.
    std::string SendApdu(const std::string& commandHex);
    // The console: the command sent as typed, the answer told in the log.
    void Transmit(const std::string& commandText);

private:
    TPCSCRaw Raw;
    LogSink WriteLog;
    std::unique_ptr<TPCSCReader> Line;
};

// One exchange with the card in a reader, the transmission's result code in
// `result`; a failed transmission gives no data.
ApduAnswer ExchangeWithReader(TPCSCReader& reader, const std::string& commandHex,
                              scard::Result& result);

// "<what> failed with error code 80100004 (<sentence>)".
std::string FailedLine(const std::string& what, scard::Result code);
// Four upper-case hexadecimal digits.
std::string StatusWordHex(std::uint16_t statusWord);
