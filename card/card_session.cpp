/*
 * Runs one card connection: Use picks the reader, ConnectShared opens it, Exchange and Transmit
 * send commands over it, and CloseConnection or Release ends it. They share Line, the reader
 * object, which stays in place after a disconnect so that the same reader can be connected again.
 * Failures reach the log as sentences built by FailedLine.
 */
#include "card/card_session.h"

#include "card/cp874.h"
#include "pcsc/errortext.h"

#include <cstdio>

std::string FailedLine(const std::string& what, scard::Result code) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", code);
    return what + " failed with error code " + hex + " (" + ErrorText(code) + ")";
}

std::string StatusWordHex(std::uint16_t statusWord) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "%04X", statusWord);
    return hex;
}

CardSession::CardSession(const std::string& libraryFile, LogSink addLog)
    : Raw(libraryFile), WriteLog(std::move(addLog)) {
    Raw.Load();
}

CardSession::~CardSession() {
    // The order matters: the connection is closed and the reader object destroyed while the
    // library they work through is still loaded.
    Release();
    Line.reset();
    Raw.Unload();
}

TPCSCReader& CardSession::Use(const std::string& readerName) {
    // Asking for the same reader again keeps the object and any open connection; only another name
    // closes the connection and replaces the object, which invalidates references returned
    // earlier.
    if (!Line || Line->ReaderName != readerName) {
        Release();
        Line = std::make_unique<TPCSCReader>(readerName, Raw);
    }
    return *Line;
}

scard::Result CardSession::ConnectShared() {
    if (!Line) {
        return scard::E_NO_READERS_AVAILABLE;
    }
    const scard::Result result = Line->Connect(scard::SHARE_SHARED);
    WriteLog(result == scard::S_SUCCESS ? "Step 1 Card Connected."
                                        : FailedLine("Card connect", result));
    return result;
}

void CardSession::CloseConnection() {
    // Having no reader counts as success, so the disconnect line is still written.
    const scard::Result result = Line ? Line->Disconnect(scard::UNPOWER_CARD) : scard::S_SUCCESS;
    WriteLog(result == scard::S_SUCCESS ? "Card Disconnected."
                                        : FailedLine("Card Disconnect", result));
}

void CardSession::Release() {
    if (Line) {
        // The result is ignored on purpose of staying quiet: nothing is logged, whether or not the
        // disconnect succeeds.
        Line->Disconnect(scard::LEAVE_CARD);
    }
}

ApduAnswer CardSession::Exchange(const std::string& commandHex) {
    if (!Line) {
        // A default answer has Failed set, so a caller sees a missing reader as a failure, though
        // no line is logged for it.
        return ApduAnswer();
    }
    scard::Result result = scard::S_SUCCESS;
    const ApduAnswer answer = ExchangeWithReader(*Line, commandHex, result);
    if (answer.Failed) {
        WriteLog(FailedLine("Command Transmit", result));
    }
    return answer;
}

ApduAnswer ExchangeWithReader(TPCSCReader& reader, const std::string& commandHex,
                              scard::Result& result) {
    ApduAnswer answer;
    result = reader.Transmit(HexToBytes(commandHex), answer.Data, answer.StatusWord);
    answer.Failed = result != scard::S_SUCCESS;
    if (answer.Failed) {
        // Whatever the transmission left in the buffer is dropped, so a failed answer never
        // carries data.
        answer.Data.clear();
    }
    return answer;
}

std::string CardSession::SendApdu(const std::string& commandHex) {
    // A failed exchange and a refused command without data both end as the empty text; a caller
    // that must tell them apart needs Exchange.
    return Exchange(commandHex).Text();
}

void CardSession::Transmit(const std::string& commandText) {
    if (!Line) {
        return;
    }
    TPCSCReader* reader = Line.get();
    const Bytes command = HexToBytes(commandText);
    // Logs the parsed bytes rather than the typed text, so the line shows what is handed to the
    // reader.
    WriteLog("Sending APDU to card: " + BytesToHex(command));
    Bytes response;
    std::uint16_t statusWord = 0;
    const scard::Result result = reader->Transmit(command, response, statusWord);
    if (result != scard::S_SUCCESS) {
        WriteLog(FailedLine("SCardTransmit", result));
        return;
    }
    WriteLog("SCardTransmit succeeded.");
    WriteLog("Card response status word: " + StatusWordHex(statusWord) + " (" +
             StatusWordText(statusWord) + ")");
    if (!response.empty()) {
        WriteLog("Card response data: " +
                 Cp874ToUtf8DroppingUnassigned(std::string(response.begin(), response.end())));
    }
}
