#pragma once

#include "card/apdu_answer.h"
#include "pcsc/component.h"

#include <functional>
#include <string>
#include <vector>

// Which connection controls of the main window are usable.
struct ConnectionControls {
    bool ConnectShared = false;
    bool Start = false;
    bool Disconnect = false;
    bool CommandBox = false;
    bool Transmit = false;
};

// The main window's side of the smart-card component: the one card connection
// to the first listed reader, the exchanges of the reading sequence and of
// the diagnostic console, and the lines they write to the log panel.
class CardSession {
public:
    using LogSink = std::function<void(const std::string& line)>;

    CardSession(TPCSC& pcsc, LogSink addLog);

    // The reader names the connection operations use, in the component's
    // order; the first one is the reader every exchange goes to, unless
    // another one is chosen.
    std::vector<std::string> ReaderList;
    void SyncReaderList();
    void ChooseReader(std::string name);
    // The reader the session acts on; nothing while it is not listed.
    TPCSCReader* FirstReader() const;
    // Its card is in and no connection to it is open: a read may start.
    bool CardReady() const;

    // The connection's result; E_NO_READERS_AVAILABLE without a first
    // reader, and then nothing is logged.
    scard::Result ConnectShared();
    // Returns whether a first reader existed to act on.
    bool Disconnect();
    // One exchange with the card in the first reader; a failure at the PC/SC
    // level is logged and marked in the answer.
    ApduAnswer Exchange(const std::string& commandHex);
    // Data as hex text; two hex digits for status 61xx without data; the
    // empty text for everything else.
    std::string SendApdu(const std::string& commandHex);
    void Transmit(const std::string& commandText);
    ConnectionControls Controls(const std::string& commandText) const;

private:
    TPCSC& Pcsc;
    LogSink AddLog;
    std::string ChosenReader;
};

// One exchange with the card in a reader, the transmission's result code in
// `result`; a failed transmission gives no data.
ApduAnswer ExchangeWithReader(TPCSCReader& reader, const std::string& commandHex,
                              scard::Result& result);

// "<what> failed with error code 80100004 (<sentence>)".
std::string FailedLine(const std::string& what, scard::Result code);
// Four upper-case hexadecimal digits.
std::string StatusWordHex(std::uint16_t statusWord);
