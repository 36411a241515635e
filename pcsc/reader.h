#pragma once

#include "pcsc/card_free_probe.h"
#include "pcsc/hex.h"
#include "pcsc/raw.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

enum TReaderState : std::uint8_t {
    rsUnknown = 0,
    rsExclusive = 1,
    rsShared = 2,
    rsAvailable = 3,
    rsBadCard = 4,
    rsNoCard = 5,
};

enum TCardProtocol : std::uint8_t {
    cpNone = 0,
    cpT0 = 1,
    cpT1 = 2,
    cpRaw = 3,
};

// One card reader known to the PC/SC service, with its own context and the
// one card connection the program uses.
class TPCSCReader {
public:
    TPCSCReader(std::string readerName, TPCSCRaw& raw);
    ~TPCSCReader();
    TPCSCReader(const TPCSCReader&) = delete;
    TPCSCReader& operator=(const TPCSCReader&) = delete;

    bool IsConnected() const { return CardHandle != kNotConnected; }

    // Both wait within HeldCard while another program holds the card in a
    // transaction, then answer E_SHARING_VIOLATION.
    scard::Result Connect(std::uint32_t shareMode);
    scard::Result Disconnect(std::uint32_t disposition);
    // The last two response bytes become the status word; the response
    // keeps what comes before them.
    scard::Result Transmit(const Bytes& command, Bytes& response, std::uint16_t& statusWord);
    // The card for this connection alone, until EndTransaction.
    scard::Result BeginTransaction();
    scard::Result EndTransaction(std::uint32_t disposition);
    // Queries the reader once; a change of state is acted on and reported.
    void UpdateStatus();
    // Fills the attribute fields through a direct connection.
    void ReadAttributes();
    void ClearAtr();

    static constexpr SCARDHANDLE kNotConnected = -1;
    static constexpr std::size_t kResponseBufferSize = 66000;

    std::function<void(TPCSCReader&)> OnStateChange;
    TPCSCRaw& Raw;
    std::string ReaderName;
    TReaderState State = rsUnknown;
    SCARDHANDLE CardHandle = kNotConnected;
    TCardProtocol Protocol = cpNone;
    SCARDCONTEXT Context = 0;
    std::string VendorName;
    std::string FriendlyName;
    std::uint32_t IfdVersion = 0;
    std::int32_t VersionMajor = 0;
    std::int32_t VersionMinor = 0;
    std::int32_t VendorValue1 = 0;
    std::int32_t VendorValue2 = 0;
    std::string SerialNumber;
    bool AtrValid = false;
    Bytes Atr;
    bool DirectConnection = false;
    // How long connections and transactions may still wait for a held card.
    HeldCardAllowance HeldCard;
    // The program holds a connection to this card through another reader
    // object (its card thread's), or is about to: set by the owner. The card
    // that becomes available again when that connection closes has not
    // arrived anew, so its return is no insertion.
    bool OwnConnection = false;
    // The last change to rsAvailable was a card's arrival (or another
    // program letting it go), not the program's own connection closing.
    bool ArrivedAnew = false;

private:
    bool CardFree();
    void RenewContext();
    // The program's own connection was open at some moment since the card
    // was last seen available without one.
    bool OwnUseSeen = false;
    std::string TextAttribute(std::uint32_t attribute);
    void ReadVendorControl();
    void ReadIfdVersion();
};

// Whether a reader in this state holds a card that has given its answer to
// reset: the one rule for "a card is in" wherever it is asked.
bool HoldsCard(TReaderState state);

// The state that a reader's event-state flags stand for, starting from the
// current one (UNAVAILABLE keeps it).
TReaderState ReaderStateFromFlags(TReaderState current, std::uint32_t eventState,
                                  std::size_t atrLength);

// The first `length` bytes of `response`, as a card returned them, cut into
// its data (left in `response`) and its status word (the last two bytes).
// An answer too short to hold a status word, or longer than the buffer, gives
// no data, status word 0 and false.
bool CutStatusWord(Bytes& response, std::size_t length, std::uint16_t& statusWord);
