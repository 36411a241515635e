// A stand-in PC/SC library with pcsc-lite's export names. It plays readers
// and cards on demand; everything not scripted succeeds.

#include "tests/fakepcsc/fake_pcsc.h"

#include "tools/vcard/card_applet.h"
#include "tools/vcard/card_profile.h"

#include <winscard.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

// C linkage keeps the names unmangled so they can be found as plain symbols, and default
// visibility exports them even when the library is built with hidden symbols.
#define FAKE_API extern "C" __attribute__((visibility("default")))

namespace {

// What a status query reports for one reader. The default is an empty reader without an ATR, which
// is also what a listed reader gets when no test has scripted it.
struct CardSlot {
    unsigned long EventState = SCARD_STATE_EMPTY;
    std::vector<unsigned char> Atr;
};

// A card of the virtual card tool in a reader: its answers come from the
// card's applet.
struct AppletCard {
    std::string Reader;
    CardProfile Profile;
    std::unique_ptr<CardApplet> Applet;
    bool In = false;
    int TransmitsLeft = -1; // pulled when it reaches 0; -1 never
};

// Everything a test can script or count lives here, so a reset is a single assignment. Access goes
// through gLock.
struct State {
    std::vector<unsigned char> Answer;
    long TransmitResult = SCARD_S_SUCCESS;
    unsigned long ActiveProtocol = SCARD_PROTOCOL_T0;
    int TransmitCount = 0;
    std::vector<std::string> Readers{"Fake Reader 0"};
    std::map<std::string, CardSlot> Cards;
    int PnpMode = 0;
    long FailCode = 0;
    int FailCount = 0;
    // Also decides which kind of call uses up FailCount; calls of the other kind pass and leave
    // the count alone.
    bool FailListingCall = false; // the call that fills the buffer, not the sizing one
    SCARDCONTEXT NextContext = 1;
    std::vector<std::string> Log;
    std::shared_ptr<AppletCard> Card;
    int FailTransmits = 0; // the next transmissions to the played card fail
    long FailTransmitCode = SCARD_S_SUCCESS;
    // Starts above 0 because Holder uses 0 for "no transaction".
    SCARDHANDLE NextHandle = 7;
    std::map<SCARDHANDLE, std::string> Connections; // handle to reader
    SCARDHANDLE Holder = 0;                         // the handle in a transaction
    int TransactionsBegun = 0;
    int TransmitsOutsideTransactions = 0;
};

// Not recursive: the exported functions take it, and the helpers Log, Listed, PullLocked and
// AnswerOfPlayedCard expect it to be held and must not lock it again.
std::mutex gLock;
State gState;

void Log(const std::string& entry) {
    gState.Log.push_back(entry);
}

// Its one caller, SCardGetStatusChange, can be compiled out, and the attribute keeps that build
// free of an unused-function warning.
[[maybe_unused]] bool Listed(const char* name) {
    return std::find(gState.Readers.begin(), gState.Readers.end(), name) != gState.Readers.end();
}

} // namespace

FAKE_API void FakePcsc_Reset() {
    std::lock_guard<std::mutex> guard(gLock);
    // Counters and numbering restart too: the next context is 1, the next handle is 7, and handles
    // given out earlier are no longer known.
    gState = State{};
}

FAKE_API void FakePcsc_SetTransmitAnswer(const unsigned char* bytes, unsigned long length,
                                         long result) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.Answer.assign(bytes, bytes + length);
    gState.TransmitResult = result;
}

FAKE_API void FakePcsc_SetActiveProtocol(unsigned long protocol) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.ActiveProtocol = protocol;
}

FAKE_API int FakePcsc_TransmitCount() {
    std::lock_guard<std::mutex> guard(gLock);
    return gState.TransmitCount;
}

FAKE_API void FakePcsc_SetReaders(const char* names) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.Readers.clear();
    std::istringstream lines(names);
    std::string name;
    // Blank lines are skipped, so "A\n\nB" gives two readers. An empty text leaves none, and
    // listing then answers that no readers are available.
    while (std::getline(lines, name)) {
        if (!name.empty()) {
            gState.Readers.push_back(name);
        }
    }
}

FAKE_API void FakePcsc_SetReaderState(const char* name, unsigned long eventState,
                                      const unsigned char* atr, unsigned long atrLength) {
    std::lock_guard<std::mutex> guard(gLock);
    // Replaces the whole slot but does not add the name to Readers. A status query for an unlisted
    // name still fails with an unknown reader.
    gState.Cards[name] = CardSlot{eventState, std::vector<unsigned char>(atr, atr + atrLength)};
}

FAKE_API void FakePcsc_SetPnpMode(int mode) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.PnpMode = mode;
}

FAKE_API void FakePcsc_FailListings(long code, int count, int listingCall) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.FailCode = code;
    gState.FailCount = count;
    gState.FailListingCall = listingCall != 0;
}

// Returns the full length without the terminator, even when the buffer is too small or null, so a
// caller can measure first and then pass length + 1. With the log "list:1\n" and size 5, the
// buffer gets "list" and a terminator, and the result is 7.
FAKE_API unsigned long FakePcsc_Log(char* buffer, unsigned long size) {
    std::lock_guard<std::mutex> guard(gLock);
    std::string text;
    for (const auto& entry : gState.Log) {
        text += entry + "\n";
    }
    if (buffer != nullptr && size > 0) {
        const unsigned long n = std::min<unsigned long>(size - 1, text.size());
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return text.size();
}

FAKE_API int FakePcsc_InsertCard(const char* reader, const char* cardFile, int kind) {
    auto card = std::make_shared<AppletCard>();
    std::string error;
    // Loading comes before the lock and before any change to gState, so a card file that cannot be
    // read leaves the earlier setup as it was.
    if (!LoadCardProfile(cardFile, card->Profile, error)) {
        return 0;
    }
    card->Reader = reader;
    card->Applet = std::make_unique<CardApplet>(card->Profile, static_cast<CardKind>(kind));
    card->In = true;
    std::lock_guard<std::mutex> guard(gLock);
    gState.Cards[reader] = CardSlot{SCARD_STATE_PRESENT, card->Profile.Atr};
    // There is one played card at a time; a new insertion takes over the role from the one before.
    // The reader is not added to the listed ones here.
    gState.Card = card;
    return 1;
}

namespace {

// The card object stays in gState.Card with In false. That is how later connections to its reader
// answer "no card" and later transmissions answer "card removed", while the emptied slot tells
// status queries the same.
void PullLocked(AppletCard& card) {
    card.In = false;
    gState.Cards[card.Reader] = CardSlot{SCARD_STATE_EMPTY, {}};
}

} // namespace

FAKE_API void FakePcsc_PullCard() {
    std::lock_guard<std::mutex> guard(gLock);
    if (gState.Card) {
        PullLocked(*gState.Card);
    }
}

FAKE_API void FakePcsc_PullCardAfter(int transmits) {
    std::lock_guard<std::mutex> guard(gLock);
    if (gState.Card) {
        // The pull happens at the start of the transmission after the last allowed one. With 2,
        // two transmissions are answered and the third finds the card gone; with 0, the very next
        // one does. Until then a status query still shows the card.
        gState.Card->TransmitsLeft = transmits;
    }
}

FAKE_API void FakePcsc_FailCardTransmits(int count, long code) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.FailTransmits = count;
    gState.FailTransmitCode = code;
}

FAKE_API void FakePcsc_ClearLog() {
    std::lock_guard<std::mutex> guard(gLock);
    gState.Log.clear();
}

FAKE_API LONG SCardEstablishContext(DWORD, LPCVOID, LPCVOID, LPSCARDCONTEXT context) {
    std::lock_guard<std::mutex> guard(gLock);
    *context = gState.NextContext++;
    Log("establish:" + std::to_string(*context));
    // A program started with this library gets this answer instead, as a
    // service that refuses the caller gives it.
    const char* refusal = std::getenv("FAKE_PCSC_ESTABLISH_RESULT");
    // Base 0 accepts hexadecimal with a 0x prefix as well as decimal. The context number is used
    // up and logged even when the call is refused.
    return refusal != nullptr ? static_cast<LONG>(std::strtoul(refusal, nullptr, 0))
                              : SCARD_S_SUCCESS;
}

FAKE_API LONG SCardReleaseContext(SCARDCONTEXT context) {
    std::lock_guard<std::mutex> guard(gLock);
    Log("release:" + std::to_string(context));
    return SCARD_S_SUCCESS;
}

FAKE_API LONG SCardCancel(SCARDCONTEXT context) {
    std::lock_guard<std::mutex> guard(gLock);
    Log("cancel:" + std::to_string(context));
    return SCARD_S_SUCCESS;
}

FAKE_API LONG SCardListReaders(SCARDCONTEXT context, LPCSTR, LPSTR readers, LPDWORD length) {
    std::lock_guard<std::mutex> guard(gLock);
    Log("list:" + std::to_string(context));
    if (std::getenv("FAKE_PCSC_NO_READERS") != nullptr) { // for a program started with it
        return SCARD_E_NO_READERS_AVAILABLE;
    }
    // The left side is true for a call that fills a buffer and false for one that asks for the
    // size, so the scripted failure hits just the chosen kind. The test stands before the
    // empty-list check, so a scripted code wins over "no readers".
    if ((readers != nullptr) == gState.FailListingCall && gState.FailCount > 0) {
        --gState.FailCount;
        return gState.FailCode;
    }
    if (gState.Readers.empty()) {
        return SCARD_E_NO_READERS_AVAILABLE;
    }
    // Builds the PC/SC multi-string: each name ends in a NUL and one more NUL ends the list. "Fake
    // Reader 0" alone takes 13 + 1 + 1 = 15 bytes.
    std::string multi;
    for (const auto& name : gState.Readers) {
        multi += name + '\0';
    }
    multi += '\0';
    if (readers != nullptr) {
        // The length is the buffer size on entry and the used size on return. It stays unchanged
        // when the buffer is too small.
        if (*length < multi.size()) {
            return SCARD_E_INSUFFICIENT_BUFFER;
        }
        std::memcpy(readers, multi.data(), multi.size());
    }
    *length = multi.size();
    return SCARD_S_SUCCESS;
}

#ifndef FAKE_OMIT_GET_STATUS_CHANGE
// The timeout argument is ignored, so the call answers at once. An early return leaves the entries
// after the failing one untouched.
FAKE_API LONG SCardGetStatusChange(SCARDCONTEXT, DWORD, SCARD_READERSTATE* states, DWORD count) {
    std::lock_guard<std::mutex> guard(gLock);
    for (DWORD i = 0; i < count; ++i) {
        SCARD_READERSTATE& state = states[i];
        if (std::strcmp(state.szReader, "\\\\?PNP?\\Notification") == 0) {
            if (gState.PnpMode == 0) {
                return SCARD_E_TIMEOUT;
            }
            // Two readers give 0x00020000. A caller that passes this value back in dwCurrentState
            // gets a timeout until the number of readers changes.
            const DWORD now = static_cast<DWORD>(gState.Readers.size()) << 16;
            // The test for 0 matters when there are no readers: now is then 0 as well, and without
            // it a first query would look like "no change".
            if ((state.dwCurrentState & 0xFFFF0000) == now && state.dwCurrentState != 0) {
                return SCARD_E_TIMEOUT;
            }
            state.dwEventState = now | SCARD_STATE_CHANGED;
            continue;
        }
        Log(std::string("status:") + state.szReader);
        if (!Listed(state.szReader)) {
            return SCARD_E_UNKNOWN_READER;
        }
        // The lookup creates a default slot for a listed reader that was never scripted, so it
        // reports as empty.
        const CardSlot& slot = gState.Cards[state.szReader];
        state.dwEventState = slot.EventState;
        // The ATR is cut to the size of the caller's fixed array, and the copy below uses the
        // shortened length.
        state.cbAtr = std::min<DWORD>(slot.Atr.size(), sizeof state.rgbAtr);
        std::copy_n(slot.Atr.begin(), state.cbAtr, state.rgbAtr);
    }
    return SCARD_S_SUCCESS;
}
#endif

FAKE_API LONG SCardConnect(SCARDCONTEXT, LPCSTR reader, DWORD shareMode, DWORD, LPSCARDHANDLE card,
                           LPDWORD active) {
    std::lock_guard<std::mutex> guard(gLock);
    const std::shared_ptr<AppletCard>& played = gState.Card;
    // Presence is checked just for the played card's reader; a connection to another name
    // succeeds, whatever its slot says.
    if (played && played->Reader == reader) {
        if (!played->In) {
            return SCARD_E_NO_SMARTCARD;
        }
        if (shareMode != SCARD_SHARE_DIRECT) { // a direct connection leaves the card as it is
            played->Applet->Reset();
        }
    }
    *card = gState.NextHandle++;
    // Remembers the reader behind the handle, which later decides whether a transmission goes to
    // the played card or gets the scripted answer.
    gState.Connections[*card] = reader;
    *active = gState.ActiveProtocol;
    return SCARD_S_SUCCESS;
}

#ifndef FAKE_OMIT_RECONNECT
// A build with the macro defined lacks this export, so looking the function up by name fails. When
// present, it succeeds without checking the handle or writing the active protocol.
FAKE_API LONG SCardReconnect(SCARDHANDLE, DWORD, DWORD, DWORD, LPDWORD) {
    return SCARD_S_SUCCESS;
}
#endif

FAKE_API LONG SCardDisconnect(SCARDHANDLE card, DWORD) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.Connections.erase(card);
    // Closing the connection that holds the transaction also ends the transaction. An unknown
    // handle is accepted.
    if (gState.Holder == card) {
        gState.Holder = 0;
    }
    return SCARD_S_SUCCESS;
}

#ifndef FAKE_OMIT_TRANSACTION
FAKE_API LONG SCardBeginTransaction(SCARDHANDLE card) {
    std::lock_guard<std::mutex> guard(gLock);
    if (gState.Connections.count(card) == 0) {
        return SCARD_E_INVALID_HANDLE;
    }
    // The handle becomes the holder at once, without waiting for an earlier holder to finish.
    gState.Holder = card;
    ++gState.TransactionsBegun;
    return SCARD_S_SUCCESS;
}

FAKE_API LONG SCardEndTransaction(SCARDHANDLE card, DWORD) {
    std::lock_guard<std::mutex> guard(gLock);
    // Ending requires the same handle that began, so a second end, or one after a disconnect, is
    // refused.
    if (gState.Holder != card) {
        return SCARD_E_NOT_TRANSACTED;
    }
    gState.Holder = 0;
    return SCARD_S_SUCCESS;
}
#endif

FAKE_API void FakePcsc_TransactionCounts(int* begun, int* transmitsOutside) {
    std::lock_guard<std::mutex> guard(gLock);
    *begun = gState.TransactionsBegun;
    *transmitsOutside = gState.TransmitsOutsideTransactions;
}

FAKE_API LONG SCardStatus(SCARDHANDLE, LPSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE, LPDWORD) {
    return SCARD_S_SUCCESS;
}

namespace {

// The played card's answer when the connection goes to its reader; the
// scripted answer otherwise.
LONG AnswerOfPlayedCard(SCARDHANDLE card, LPCBYTE command, DWORD commandLength,
                        std::vector<unsigned char>& answer) {
    const std::shared_ptr<AppletCard>& played = gState.Card;
    const auto connection = gState.Connections.find(card);
    if (!played || connection == gState.Connections.end() || connection->second != played->Reader) {
        answer = gState.Answer;
        return gState.TransmitResult;
    }
    // The order of the steps matters: the pull is checked before counting down, so the last
    // allowed transmission is still answered. Scripted failures come after the countdown, so they
    // use up allowed transmissions too.
    if (played->TransmitsLeft == 0) {
        PullLocked(*played);
    }
    if (played->TransmitsLeft > 0) {
        --played->TransmitsLeft;
    }
    if (!played->In) {
        return SCARD_W_REMOVED_CARD;
    }
    if (gState.FailTransmits > 0) {
        --gState.FailTransmits;
        return gState.FailTransmitCode;
    }
    answer = played->Applet->Process(Bytes(command, command + commandLength));
    return SCARD_S_SUCCESS;
}

} // namespace

FAKE_API LONG SCardTransmit(SCARDHANDLE card, const SCARD_IO_REQUEST*, LPCBYTE command,
                            DWORD commandLength, SCARD_IO_REQUEST*, LPBYTE response,
                            LPDWORD length) {
    std::lock_guard<std::mutex> guard(gLock);
    // Counted before the outcome is known, so failed transmissions are included in both counters.
    ++gState.TransmitCount;
    // A transaction held by another handle does not cover this one, so such a transmission counts
    // as outside.
    if (gState.Holder != card) {
        ++gState.TransmitsOutsideTransactions;
    }
    std::vector<unsigned char> answer;
    const LONG result = AnswerOfPlayedCard(card, command, commandLength, answer);
    // A failure leaves the response buffer and its length untouched.
    if (result != SCARD_S_SUCCESS) {
        return result;
    }
    // An answer longer than the buffer is cut without an error: with room for 2 bytes, a 4-byte
    // answer delivers its first 2 and sets the length to 2.
    const DWORD n = std::min<DWORD>(*length, answer.size());
    std::copy_n(answer.begin(), n, response);
    *length = n;
    return SCARD_S_SUCCESS;
}

FAKE_API LONG SCardControl(SCARDHANDLE, DWORD, LPCVOID, DWORD, LPVOID, DWORD, LPDWORD) {
    return SCARD_E_UNSUPPORTED_FEATURE;
}

FAKE_API LONG SCardGetAttrib(SCARDHANDLE, DWORD, LPBYTE, LPDWORD) {
    return SCARD_E_UNSUPPORTED_FEATURE;
}
