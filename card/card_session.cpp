#include "card/card_session.h"

#include "card/cp874.h"
#include "card/text_tools.h"
#include "pcsc/errortext.h"

#include <algorithm>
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

CardSession::CardSession(TPCSC& pcsc, LogSink addLog) : Pcsc(pcsc), AddLog(std::move(addLog)) {}

void CardSession::SyncReaderList() {
    const std::vector<std::string> known = Pcsc.ReaderNames();
    const auto holds = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    for (auto item = ReaderList.size(); item-- > 0;) {
        if (!holds(known, ReaderList[item])) {
            ReaderList.erase(ReaderList.begin() + static_cast<long>(item));
        }
    }
    for (const std::string& name : known) {
        if (!holds(ReaderList, name)) {
            ReaderList.push_back(name);
        }
    }
}

void CardSession::ChooseReader(std::string name) {
    ChosenReader = std::move(name);
}

TPCSCReader* CardSession::FirstReader() const {
    if (!ChosenReader.empty()) {
        return std::find(ReaderList.begin(), ReaderList.end(), ChosenReader) != ReaderList.end()
                   ? Pcsc.ReaderByName(ChosenReader)
                   : nullptr;
    }
    return ReaderList.empty() ? nullptr : Pcsc.ReaderByName(ReaderList.front());
}

bool CardSession::CardReady() const {
    const TPCSCReader* reader = FirstReader();
    return reader != nullptr && HoldsCard(reader->State) && !reader->IsConnected();
}

scard::Result CardSession::ConnectShared() {
    TPCSCReader* reader = FirstReader();
    if (reader == nullptr) {
        return scard::E_NO_READERS_AVAILABLE;
    }
    const scard::Result result = reader->Connect(scard::SHARE_SHARED);
    AddLog(result == scard::S_SUCCESS ? "Step 1 Card Connected."
                                      : FailedLine("Card connect", result));
    return result;
}

bool CardSession::Disconnect() {
    TPCSCReader* reader = FirstReader();
    if (reader == nullptr) {
        return false;
    }
    const scard::Result result = reader->Disconnect(scard::UNPOWER_CARD);
    AddLog(result == scard::S_SUCCESS ? "Card Disconnected."
                                      : FailedLine("Card Disconnect", result));
    return true;
}

ApduAnswer CardSession::Exchange(const std::string& commandHex) {
    TPCSCReader* reader = FirstReader();
    if (reader == nullptr) {
        return ApduAnswer();
    }
    scard::Result result = scard::S_SUCCESS;
    const ApduAnswer answer = ExchangeWithReader(*reader, commandHex, result);
    if (answer.Failed) {
        AddLog(FailedLine("Command Transmit", result));
    }
    return answer;
}

ApduAnswer ExchangeWithReader(TPCSCReader& reader, const std::string& commandHex,
                              scard::Result& result) {
    ApduAnswer answer;
    result = reader.Transmit(HexToBytes(commandHex), answer.Data, answer.StatusWord);
    answer.Failed = result != scard::S_SUCCESS;
    if (answer.Failed) {
        answer.Data.clear();
    }
    return answer;
}

std::string CardSession::SendApdu(const std::string& commandHex) {
    return Exchange(commandHex).Text();
}

void CardSession::Transmit(const std::string& commandText) {
    TPCSCReader* reader = FirstReader();
    if (reader == nullptr) {
        return;
    }
    const Bytes command = HexToBytes(commandText);
    AddLog("Sending APDU to card: " + BytesToHex(command));
    Bytes response;
    std::uint16_t statusWord = 0;
    const scard::Result result = reader->Transmit(command, response, statusWord);
    if (result != scard::S_SUCCESS) {
        AddLog(FailedLine("SCardTransmit", result));
        return;
    }
    AddLog("SCardTransmit succeeded.");
    AddLog("Card response status word: " + StatusWordHex(statusWord) + " (" +
           StatusWordText(statusWord) + ")");
    if (!response.empty()) {
        AddLog("Card response data: " +
               Cp874ToUtf8DroppingUnassigned(std::string(response.begin(), response.end())));
    }
}

ConnectionControls CardSession::Controls(const std::string& commandText) const {
    ConnectionControls controls;
    const TPCSCReader* reader = FirstReader();
    if (reader == nullptr) {
        return controls;
    }
    controls.ConnectShared = CardReady();
    if (reader->IsConnected()) {
        controls.Disconnect = true;
        controls.CommandBox = true;
        controls.Transmit = TrimText(commandText).size() > 1;
    }
    controls.Start = controls.ConnectShared;
    return controls;
}
