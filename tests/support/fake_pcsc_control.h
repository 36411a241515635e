#pragma once

#include "tests/support/fakepcsc/fake_pcsc.h"
#include "tools/vcard/card_profile.h"

#include <string>
#include <utility>
#include <vector>

// Path of one of the stand-in PC/SC libraries built beside the tests:
// "fake_pcsc_full", "fake_pcsc_no_reconnect", "fake_pcsc_no_status_change",
// "fake_pcsc_no_transaction".
std::string FakePcscPath(const std::string& name);

// Holds a stand-in library open (the complete one unless named) and reaches
// its control entry points; the binding under test opens the same file and so
// shares its state.
class FakePcscControl {
public:
    explicit FakePcscControl(std::string library = "fake_pcsc_full");
    ~FakePcscControl();
    FakePcscControl(const FakePcscControl&) = delete;
    FakePcscControl& operator=(const FakePcscControl&) = delete;

    std::string Path() const;
    void SetTransmitAnswer(const std::string& hex, long result = 0);
    void SetActiveProtocol(unsigned long protocol);
    int TransmitCount();
    void SetReaders(const std::vector<std::string>& names);
    void SetReaderState(const std::string& name, unsigned long eventState,
                        const std::string& atrHex = "");
    void SetPnpMode(int mode);
    // The next `count` calls of SCardListReaders of the kind given fail with
    // `code`: the sizing call (no buffer) or the listing call.
    enum class ListingCall { Sizing, Listing };
    void FailListings(long code, int count, ListingCall call = ListingCall::Sizing);
    // The service stops: the contexts made so far answer the code from now
    // on; none can be made until it starts again.
    void StopService(long code);
    void StartService();
    // The reader is plugged in between the two calls of the next listing.
    void PlugInAfterSizing(const std::string& name);
    // A card file of the virtual card tool played into the reader, answering
    // as its applet does, in place of a card played there before; cards in
    // other readers stay. False when the file cannot be read.
    bool InsertCard(const std::string& reader, const std::string& cardFile,
                    CardKind kind = CardKind::ThaiId);
    // Every played card leaves its reader.
    void PullCard();
    // The card in that reader leaves it.
    void PullCardFrom(const std::string& reader);
    // The card inserted last leaves after so many more transmissions to it.
    void PullCardAfter(int transmits);
    // The next `count` transmissions to the card inserted last fail with
    // `code`.
    void FailCardTransmits(int count, long code);
    // While on, transmissions to played cards wait, as in a reader that
    // hangs, until it is switched off or their card leaves.
    void HangTransmits(bool on);
    // Every transmission takes so much longer, as on a slow card line.
    void SetTransmitDelay(int milliseconds);
    // The transactions begun so far, and the transmissions outside any.
    std::pair<int, int> TransactionCounts();
    std::vector<std::string> Log();
    void ClearLog();

private:
    template <typename Function> Function* Entry(const char* name);
    std::string Library;
    void* Handle;
};
