#include "tests/support/fake_pcsc_control.h"

#include "pcsc/hex.h"
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

std::string FakePcscPath(const std::string& name) {
    return std::string(KORAVEN_FAKE_PCSC_DIR) + "/" + name + KORAVEN_LIBRARY_SUFFIX;
}

FakePcscControl::FakePcscControl(std::string library)
    : Library(std::move(library)), Handle(platform::OpenLibrary(FakePcscPath(Library))) {
    EXPECT_NE(Handle, nullptr) << FakePcscPath(Library) << " cannot be opened";
    Entry<decltype(FakePcsc_Reset)>("FakePcsc_Reset")();
}

FakePcscControl::~FakePcscControl() {
    if (Handle != nullptr) {
        platform::CloseLibrary(Handle);
    }
}

std::string FakePcscControl::Path() const {
    return FakePcscPath(Library);
}

// The callers take the type from the declaration in fake_pcsc.h with decltype, so the compiler
// checks their arguments. The name is a mere string, and must match the exported function exactly.
template <typename Function> Function* FakePcscControl::Entry(const char* name) {
    return reinterpret_cast<Function*>(platform::LibrarySymbol(Handle, name));
}

// This answer serves connections to readers without a played card; a played card answers through
// its applet.
void FakePcscControl::SetTransmitAnswer(const std::string& hex, long result) {
    const Bytes bytes = HexToBytes(hex);
    Entry<decltype(FakePcsc_SetTransmitAnswer)>("FakePcsc_SetTransmitAnswer")(bytes.data(),
                                                                              bytes.size(), result);
}

void FakePcscControl::SetActiveProtocol(unsigned long protocol) {
    Entry<decltype(FakePcsc_SetActiveProtocol)>("FakePcsc_SetActiveProtocol")(protocol);
}

int FakePcscControl::TransmitCount() {
    return Entry<decltype(FakePcsc_TransmitCount)>("FakePcsc_TransmitCount")();
}

void FakePcscControl::SetReaders(const std::vector<std::string>& names) {
    std::string lines;
    for (const auto& name : names) {
        // {"A", "B"} travels as "A\nB\n". The library splits at the line ends and drops empty
        // names, so an empty list leaves no readers.
        lines += name + "\n";
    }
    Entry<decltype(FakePcsc_SetReaders)>("FakePcsc_SetReaders")(lines.c_str());
}

void FakePcscControl::StopService(long code) {
    Entry<decltype(FakePcsc_StopService)>("FakePcsc_StopService")(code);
}

void FakePcscControl::StartService() {
    Entry<decltype(FakePcsc_StartService)>("FakePcsc_StartService")();
}

void FakePcscControl::PlugInAfterSizing(const std::string& name) {
    Entry<decltype(FakePcsc_PlugInAfterSizing)>("FakePcsc_PlugInAfterSizing")(name.c_str());
}

void FakePcscControl::SetReaderState(const std::string& name, unsigned long eventState,
                                     const std::string& atrHex) {
    const Bytes atr = HexToBytes(atrHex);
    Entry<decltype(FakePcsc_SetReaderState)>("FakePcsc_SetReaderState")(name.c_str(), eventState,
                                                                        atr.data(), atr.size());
}

void FakePcscControl::SetPnpMode(int mode) {
    Entry<decltype(FakePcsc_SetPnpMode)>("FakePcsc_SetPnpMode")(mode);
}

void FakePcscControl::FailListings(long code, int count, ListingCall call) {
    // Listing stands for the call that fills the buffer, Sizing for the one that passes none.
    Entry<decltype(FakePcsc_FailListings)>("FakePcsc_FailListings")(
        code, count, call == ListingCall::Listing ? 1 : 0);
}

std::vector<std::string> FakePcscControl::Log() {
    auto* log = Entry<decltype(FakePcsc_Log)>("FakePcsc_Log");
    // The first call only asks for the length; one more byte holds the terminating null. A log of
    // "list:1\n" gives 7, so 8 bytes are passed and the text is then cut back to 7.
    std::string text(log(nullptr, 0) + 1, '\0');
    log(text.data(), text.size());
    text.resize(text.size() - 1);
    std::vector<std::string> entries;
    std::string entry;
    // Each entry ends with a line end, so whatever follows the last one is not kept.
    for (char c : text) {
        if (c == '\n') {
            entries.push_back(entry);
            entry.clear();
        } else {
            entry += c;
        }
    }
    return entries;
}

bool FakePcscControl::InsertCard(const std::string& reader, const std::string& cardFile,
                                 CardKind kind) {
    // The kind crosses as an int and is cast back to CardKind in the library, so both sides must
    // be built with the same enum.
    return Entry<decltype(FakePcsc_InsertCard)>("FakePcsc_InsertCard")(
               reader.c_str(), cardFile.c_str(), static_cast<int>(kind)) != 0;
}

void FakePcscControl::PullCard() {
    Entry<decltype(FakePcsc_PullCard)>("FakePcsc_PullCard")();
}

void FakePcscControl::PullCardFrom(const std::string& reader) {
    Entry<decltype(FakePcsc_PullCardFrom)>("FakePcsc_PullCardFrom")(reader.c_str());
}

void FakePcscControl::SetTransmitDelay(int milliseconds) {
    Entry<decltype(FakePcsc_SetTransmitDelay)>("FakePcsc_SetTransmitDelay")(milliseconds);
}

void FakePcscControl::HangTransmits(bool on) {
    Entry<decltype(FakePcsc_HangTransmits)>("FakePcsc_HangTransmits")(on ? 1 : 0);
}

void FakePcscControl::PullCardAfter(int transmits) {
    Entry<decltype(FakePcsc_PullCardAfter)>("FakePcsc_PullCardAfter")(transmits);
}

void FakePcscControl::FailCardTransmits(int count, long code) {
    Entry<decltype(FakePcsc_FailCardTransmits)>("FakePcsc_FailCardTransmits")(count, code);
}

std::pair<int, int> FakePcscControl::TransactionCounts() {
    int begun = 0;
    int outside = 0;
    // Both counts come from one call under the library's lock, so they belong to the same moment.
    Entry<decltype(FakePcsc_TransactionCounts)>("FakePcsc_TransactionCounts")(&begun, &outside);
    return {begun, outside};
}

void FakePcscControl::ClearLog() {
    Entry<decltype(FakePcsc_ClearLog)>("FakePcsc_ClearLog")();
}
