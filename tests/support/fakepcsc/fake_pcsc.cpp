// A stand-in PC/SC library with pcsc-lite's export names. It plays readers
// and cards on demand; everything not scripted succeeds.

#include "tests/support/fakepcsc/fake_pcsc.h"

#include "tools/vcard/card_applet.h"
#include "tools/vcard/card_profile.h"

#include <winscard.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// C linkage keeps the names unmangled, so that they can be looked up as strings; the visibility
// exports them even when the build hides symbols by default.
#define FAKE_API extern "C" __attribute__((visibility("default")))

namespace {

// What a status call reports for a reader. It is kept apart from the played cards, so a test can
// script a state and an ATR without any applet behind them.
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
    // Becomes false when the card is pulled or replaced. The object itself lives on, so that a
    // transmission waiting on it can see that it has left.
    bool In = false;
    int TransmitsLeft = -1; // pulled when it reaches 0; -1 never
};

// An open connection: the reader it goes to, how it shares the card, and
// the context it was made in.
struct Connection {
    std::string Reader;
    DWORD ShareMode = SCARD_SHARE_SHARED;
    SCARDCONTEXT Context = 0;
};

// All that tests script and the library records, apart from the transmit delay. Every access holds
// gLock, and FakePcsc_Reset replaces the whole at once.
struct State {
    std::vector<unsigned char> Answer;
    long TransmitResult = SCARD_S_SUCCESS;
    unsigned long ActiveProtocol = SCARD_PROTOCOL_T0;
    int TransmitCount = 0;
    std::vector<std::string> Readers{"Fake Reader 0"};
    std::map<std::string, CardSlot> Cards;
    // At 0 the plug-and-play pseudo reader times out; at other values it reports the number of
    // readers.
    int PnpMode = 0;
    // Answered by listings of the chosen kind while FailCount is above 0.
    long FailCode = 0;
    int FailCount = 0;
    bool FailListingCall = false; // the call that fills the buffer, not the sizing one
    std::string PlugInAfterSizing;
    bool ServiceStopped = false;
    // Contexts are numbered upwards, so one number parts the dead from the live: a stop when the
    // next would be 4 makes 1 to 3 dead.
    SCARDCONTEXT FirstLiveContext = 1; // those before it outlived their service
    long DeadContextCode = SCARD_S_SUCCESS;
    SCARDCONTEXT NextContext = 1;
    std::vector<std::string> Log;
    std::map<std::string, std::shared_ptr<AppletCard>> Played; // by reader
    std::shared_ptr<AppletCard> Last;                          // the card inserted last
    int FailTransmits = 0; // the next transmissions to the card inserted last fail
    long FailTransmitCode = SCARD_S_SUCCESS;
    bool HangTransmits = false; // transmissions to a played card wait
    SCARDHANDLE NextHandle = 7;
    std::map<SCARDHANDLE, Connection> Connections;
    // Zero means no transaction; handles are numbered upwards from NextHandle's start and do not
    // use it.
    SCARDHANDLE Holder = 0; // the handle in a transaction
    int TransactionsBegun = 0;
    int TransmitsOutsideTransactions = 0;
};

// Never destroyed: a card thread that a test left behind may still release
// its context while the process ends.
std::mutex& gLock = *new std::mutex;
State& gState = *new State;
// Atomic because SCardTransmit reads it before taking gLock.
std::atomic<int> gTransmitDelayMs{0};
// Wakes transmissions held by HangTransmits: the hang ends, or a card leaves.
std::condition_variable& gWake = *new std::condition_variable;

// The caller must hold gLock.
void Log(const std::string& entry) {
    gState.Log.push_back(entry);
}

// Used by SCardGetStatusChange alone, which some builds leave out.
[[maybe_unused]] bool Listed(const char* name) {
    return std::find(gState.Readers.begin(), gState.Readers.end(), name) != gState.Readers.end();
}

// The card played into the reader, pulled or not; null when none was.
std::shared_ptr<AppletCard> PlayedIn(const std::string& reader) {
    const auto found = gState.Played.find(reader);
    return found != gState.Played.end() ? found->second : nullptr;
}

// The caller must hold gLock, which cannot be locked twice by one thread. The wake lets a
// transmission held on this card end as removed.
void PullLocked(AppletCard& card) {
    card.In = false;
    gState.Cards[card.Reader] = CardSlot{SCARD_STATE_EMPTY, {}};
    gWake.notify_all();
}

// What pcscd adds to the state of a reader holding a card while connections
// to it are open: EXCLUSIVE for an exclusive one, else INUSE for a shared
// one. Direct connections do not count.
[[maybe_unused]] DWORD SharingFlags(const std::string& reader) {
    DWORD flags = 0;
    for (const auto& [handle, connection] : gState.Connections) {
        if (connection.Reader != reader) {
            continue;
        }
        if (connection.ShareMode == SCARD_SHARE_EXCLUSIVE) {
            return SCARD_STATE_EXCLUSIVE;
        }
        if (connection.ShareMode == SCARD_SHARE_SHARED) {
            // The search goes on, since a later connection may be exclusive, and that outweighs
            // this one.
            flags = SCARD_STATE_INUSE;
        }
    }
    return flags;
}

// What a call on the context answers before it does anything.
LONG ContextAnswer(SCARDCONTEXT context) {
    if (context == 0) {
        return SCARD_E_INVALID_HANDLE;
    }
    // Until the first stop the limit is 1, so each context but 0 is live.
    return context < gState.FirstLiveContext ? gState.DeadContextCode : SCARD_S_SUCCESS;
}

} // namespace

FAKE_API void FakePcsc_Reset() {
    std::lock_guard<std::mutex> guard(gLock);
    // The old handles become unknown and the numbering of contexts begins again at 1. The hang is
    // off in the new state, but waiting transmissions notice that only when woken.
    gState = State{};
    gWake.notify_all();
    gTransmitDelayMs = 0;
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

// Takes one name a line. Card slots and played cards are untouched, so a reader that is listed
// again still has what it held.
FAKE_API void FakePcsc_SetReaders(const char* names) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.Readers.clear();
    std::istringstream lines(names);
    std::string name;
    while (std::getline(lines, name)) {
        if (!name.empty()) {
            gState.Readers.push_back(name);
        }
    }
}

FAKE_API void FakePcsc_SetReaderState(const char* name, unsigned long eventState,
                                      const unsigned char* atr, unsigned long atrLength) {
    std::lock_guard<std::mutex> guard(gLock);
    // Changes only what status calls report; a card played into the reader goes on answering
    // transmissions.
    gState.Cards[name] = CardSlot{eventState, std::vector<unsigned char>(atr, atr + atrLength)};
}

FAKE_API void FakePcsc_SetPnpMode(int mode) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.PnpMode = mode;
}

// Replaces an earlier script of failures, even one not used up.
FAKE_API void FakePcsc_FailListings(long code, int count, int listingCall) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.FailCode = code;
    gState.FailCount = count;
    gState.FailListingCall = listingCall != 0;
}

FAKE_API void FakePcsc_PlugInAfterSizing(const char* name) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.PlugInAfterSizing = name;
}

FAKE_API void FakePcsc_StopService(long code) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.ServiceStopped = true;
    // Contexts made so far all lie below NextContext, so this one step kills them.
    gState.FirstLiveContext = gState.NextContext;
    gState.DeadContextCode = code;
    // The handles go with their service, and with them any transaction, so reconnecting through an
    // old handle answers an invalid handle.
    gState.Connections.clear();
    gState.Holder = 0;
}

FAKE_API void FakePcsc_StartService() {
    std::lock_guard<std::mutex> guard(gLock);
    // The limit for live contexts stays where the stop put it: old contexts remain dead, and the
    // program has to establish a new one.
    gState.ServiceStopped = false;
}

// Returns the full length of the log, without the terminating null, whatever the buffer holds. A
// null buffer therefore serves to ask for the size.
FAKE_API unsigned long FakePcsc_Log(char* buffer, unsigned long size) {
    std::lock_guard<std::mutex> guard(gLock);
    std::string text;
    for (const auto& entry : gState.Log) {
        text += entry + "\n";
    }
    if (buffer != nullptr && size > 0) {
        // One byte is kept for the null: a size of 4 takes at most 3 characters.
        const unsigned long n = std::min<unsigned long>(size - 1, text.size());
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return text.size();
}

FAKE_API int FakePcsc_InsertCard(const char* reader, const char* cardFile, int kind) {
    // The card is read and built before the lock is taken, so other calls need not wait for the
    // file. When loading fails, the reader keeps its former card.
    auto card = std::make_shared<AppletCard>();
    std::string error;
    if (!LoadCardProfile(cardFile, card->Profile, error)) {
        return 0;
    }
    card->Reader = reader;
    card->Applet = std::make_unique<CardApplet>(card->Profile, static_cast<CardKind>(kind));
    card->In = true;
    std::lock_guard<std::mutex> guard(gLock);
    if (const auto replaced = PlayedIn(reader)) {
        // Dropping the old card from the map is not enough: a transmission waiting on it has its
        // own pointer and goes by this flag.
        replaced->In = false; // taken out for the new one
        gWake.notify_all();
    }
    gState.Cards[reader] = CardSlot{SCARD_STATE_PRESENT, card->Profile.Atr};
    gState.Played[reader] = card;
    // PullCardAfter and FailCardTransmits aim at this card from now on.
    gState.Last = card;
    return 1;
}

FAKE_API void FakePcsc_PullCard() {
    std::lock_guard<std::mutex> guard(gLock);
    // Pulled cards stay in the map. That is how a later connect knows that the card has gone,
    // rather than taking the reader for one with only a scripted state.
    for (const auto& [reader, card] : gState.Played) {
        PullLocked(*card);
    }
}

FAKE_API void FakePcsc_PullCardFrom(const char* reader) {
    std::lock_guard<std::mutex> guard(gLock);
    if (const auto card = PlayedIn(reader)) {
        PullLocked(*card);
    } else {
        // No applet card was played here, so only a scripted state has to be emptied, and no
        // transmission can be waiting on it.
        gState.Cards[reader] = CardSlot{SCARD_STATE_EMPTY, {}};
    }
}

FAKE_API void FakePcsc_PullCardAfter(int transmits) {
    std::lock_guard<std::mutex> guard(gLock);
    if (gState.Last) {
        // Counting starts afresh from here; a card inserted later starts with -1 and is not pulled
        // by count.
        gState.Last->TransmitsLeft = transmits;
    }
}

FAKE_API void FakePcsc_HangTransmits(int on) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.HangTransmits = on != 0;
    // Matters when the hang ends; when it begins, woken transmissions check the condition and wait
    // on.
    gWake.notify_all();
}

FAKE_API void FakePcsc_FailCardTransmits(int count, long code) {
    std::lock_guard<std::mutex> guard(gLock);
    // The count belongs to the library, not to the card: failures left over pass to the next card
    // inserted.
    gState.FailTransmits = count;
    gState.FailTransmitCode = code;
}

FAKE_API void FakePcsc_ClearLog() {
    std::lock_guard<std::mutex> guard(gLock);
    gState.Log.clear();
}

FAKE_API LONG SCardEstablishContext(DWORD, LPCVOID, LPCVOID, LPSCARDCONTEXT context) {
    std::lock_guard<std::mutex> guard(gLock);
    if (gState.ServiceStopped) {
        *context = 0;
        return SCARD_E_NO_SERVICE;
    }
    *context = gState.NextContext++;
    // The number is used up and logged even when the environment variable below makes the call
    // fail.
    Log("establish:" + std::to_string(*context));
    // A program started with this library gets this answer instead, as a
    // service that refuses the caller gives it.
    const char* refusal = std::getenv("FAKE_PCSC_ESTABLISH_RESULT");
    // Base 0 lets the variable hold the code in decimal or, with 0x in front, in hexadecimal.
    return refusal != nullptr ? static_cast<LONG>(std::strtoul(refusal, nullptr, 0))
                              : SCARD_S_SUCCESS;
}

FAKE_API LONG SCardReleaseContext(SCARDCONTEXT context) {
    std::lock_guard<std::mutex> guard(gLock);
    Log("release:" + std::to_string(context));
    // As pcscd does, the connections made in the context close with it.
    std::erase_if(gState.Connections, [context](const auto& entry) {
        const bool closes = entry.second.Context == context;
        // The handle is about to vanish, so a transaction it holds must end here.
        if (closes && gState.Holder == entry.first) {
            gState.Holder = 0;
        }
        return closes;
    });
    return SCARD_S_SUCCESS;
}

// Only leaves a trace in the log: SCardGetStatusChange returns at once in this library, so there
// is no wait to break off.
FAKE_API LONG SCardCancel(SCARDCONTEXT context) {
    std::lock_guard<std::mutex> guard(gLock);
    Log("cancel:" + std::to_string(context));
    return SCARD_S_SUCCESS;
}

FAKE_API LONG SCardListReaders(SCARDCONTEXT context, LPCSTR, LPSTR readers, LPDWORD length) {
    std::lock_guard<std::mutex> guard(gLock);
    Log("list:" + std::to_string(context));
    // SCARD_S_SUCCESS is 0, so the branch is taken only for a context that cannot be used.
    if (const LONG lost = ContextAnswer(context)) {
        return lost;
    }
    if (std::getenv("FAKE_PCSC_NO_READERS") != nullptr) { // for a program started with it
        return SCARD_E_NO_READERS_AVAILABLE;
    }
    // Both sides are false for a sizing call while sizing calls are to fail, and both true for a
    // filling call while those are to fail. Calls of the other kind do not use up the count.
    if ((readers != nullptr) == gState.FailListingCall && gState.FailCount > 0) {
        --gState.FailCount;
        return gState.FailCode;
    }
    if (gState.Readers.empty()) {
        return SCARD_E_NO_READERS_AVAILABLE;
    }
    std::string multi;
    for (const auto& name : gState.Readers) {
        // Builds the list PC/SC expects, each name closed by a null and the whole by one more: "A"
        // and "B" take 5 bytes.
        multi += name + '\0';
    }
    multi += '\0';
    if (readers != nullptr) {
        if (*length < multi.size()) {
            return SCARD_E_INSUFFICIENT_BUFFER;
        }
        std::memcpy(readers, multi.data(), multi.size());
    }
    *length = multi.size();
    // The reader joins after the size was reported, so the buffer made from it is too small. With
    // "A" the size is 3; once "BC" is added the list needs 6, and the filling call answers
    // SCARD_E_INSUFFICIENT_BUFFER. The name is cleared, so this happens once.
    if (readers == nullptr && !gState.PlugInAfterSizing.empty()) {
        gState.Readers.push_back(gState.PlugInAfterSizing);
        gState.PlugInAfterSizing.clear();
    }
    return SCARD_S_SUCCESS;
}

#ifndef FAKE_OMIT_GET_STATUS_CHANGE
// Does not wait: the timeout is ignored and the present state answered at once, so a caller's loop
// runs at its own pace.
FAKE_API LONG SCardGetStatusChange(SCARDCONTEXT context, DWORD, SCARD_READERSTATE* states,
                                   DWORD count) {
    std::lock_guard<std::mutex> guard(gLock);
    if (const LONG lost = ContextAnswer(context)) {
        return lost;
    }
    for (DWORD i = 0; i < count; ++i) {
        SCARD_READERSTATE& state = states[i];
        if (std::strcmp(state.szReader, "\\\\?PNP?\\Notification") == 0) {
            // Ends the whole call, so entries after the pseudo reader are left unfilled.
            if (gState.PnpMode == 0) {
                return SCARD_E_TIMEOUT;
            }
            // The count of readers sits in the upper 16 bits: two readers give 0x20000. A caller
            // that passes this back gets a timeout until the count changes.
            const DWORD now = static_cast<DWORD>(gState.Readers.size()) << 16;
            // A current state of 0 means the caller knows nothing yet, so it gets an answer even
            // when there are no readers and both counts are 0.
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
        // A reader without a slot gets one here, which starts as empty.
        const CardSlot& slot = gState.Cards[state.szReader];
        // Reported as it was set, without comparing it with the caller's dwCurrentState.
        state.dwEventState = slot.EventState;
        if ((slot.EventState & SCARD_STATE_PRESENT) != 0) {
            state.dwEventState |= SharingFlags(state.szReader);
        }
        // An ATR longer than the caller's fixed array is cut to fit.
        state.cbAtr = std::min<DWORD>(slot.Atr.size(), sizeof state.rgbAtr);
        std::copy_n(slot.Atr.begin(), state.cbAtr, state.rgbAtr);
    }
    return SCARD_S_SUCCESS;
}
#endif

FAKE_API LONG SCardConnect(SCARDCONTEXT context, LPCSTR reader, DWORD shareMode, DWORD,
                           LPSCARDHANDLE card, LPDWORD active) {
    std::lock_guard<std::mutex> guard(gLock);
    Log(std::string("connect:") + reader);
    if (const LONG lost = ContextAnswer(context)) {
        return lost;
    }
    // A reader without a played card skips these checks and connects, whatever its scripted state
    // says.
    if (const auto played = PlayedIn(reader)) {
        if (!played->In) {
            return SCARD_E_NO_SMARTCARD;
        }
        if (shareMode != SCARD_SHARE_DIRECT) { // a direct connection leaves the card as it is
            // The applet starts anew, so what an earlier connection selected on the card is not
            // carried over.
            played->Applet->Reset();
        }
    }
    *card = gState.NextHandle++;
    // The context is kept so that SCardReleaseContext can close this connection; the share mode
    // feeds SharingFlags.
    gState.Connections[*card] = Connection{reader, shareMode, context};
    *active = gState.ActiveProtocol;
    return SCARD_S_SUCCESS;
}

#ifndef FAKE_OMIT_RECONNECT
FAKE_API LONG SCardReconnect(SCARDHANDLE card, DWORD shareMode, DWORD, DWORD initialization,
                             LPDWORD active) {
    std::lock_guard<std::mutex> guard(gLock);
    // The handle stays the same through a reconnect, so it must still be open; a stop of the
    // service or a release of its context closes it.
    const auto connection = gState.Connections.find(card);
    if (connection == gState.Connections.end()) {
        return SCARD_E_INVALID_HANDLE;
    }
    Log("reconnect:" + connection->second.Reader);
    if (const auto played = PlayedIn(connection->second.Reader)) {
        if (!played->In) {
            return SCARD_W_REMOVED_CARD;
        }
        // Reset and unpower power the card up anew; leaving or ejecting it
        // keeps its state.
        if (initialization == SCARD_RESET_CARD || initialization == SCARD_UNPOWER_CARD) {
            played->Applet->Reset();
        }
    }
    // Set only after the checks, so a failed reconnect leaves the former sharing in force.
    connection->second.ShareMode = shareMode;
    if (active != nullptr) {
        *active = gState.ActiveProtocol;
    }
    return SCARD_S_SUCCESS;
}
#endif

FAKE_API LONG SCardDisconnect(SCARDHANDLE card, DWORD) {
    std::lock_guard<std::mutex> guard(gLock);
    const auto connection = gState.Connections.find(card);
    // An unknown handle is no error: the call succeeds but leaves no log entry.
    if (connection != gState.Connections.end()) {
        Log("disconnect:" + connection->second.Reader);
        gState.Connections.erase(connection);
    }
    // Closing the connection also ends its transaction, as otherwise Holder would name a handle
    // that is gone.
    if (gState.Holder == card) {
        gState.Holder = 0;
    }
    return SCARD_S_SUCCESS;
}

#ifndef FAKE_OMIT_TRANSACTION
FAKE_API LONG SCardBeginTransaction(SCARDHANDLE card) {
    std::lock_guard<std::mutex> guard(gLock);
    const auto connection = gState.Connections.find(card);
    if (connection == gState.Connections.end()) {
        return SCARD_E_INVALID_HANDLE;
    }
    Log("begin:" + connection->second.Reader);
    // Takes hold at once, without waiting for another handle's transaction. The newest caller
    // becomes the holder, and the earlier one's end then answers SCARD_E_NOT_TRANSACTED.
    gState.Holder = card;
    ++gState.TransactionsBegun;
    return SCARD_S_SUCCESS;
}

FAKE_API LONG SCardEndTransaction(SCARDHANDLE card, DWORD) {
    std::lock_guard<std::mutex> guard(gLock);
    // Only the handle that began last can end the transaction, and only once.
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
    // Writes nothing, so the caller's variables keep the values they had.
    return SCARD_S_SUCCESS;
}

namespace {

// The card played into the reader the connection goes to; null when there is
// none, or the handle is unknown.
std::shared_ptr<AppletCard> PlayedFor(SCARDHANDLE card) {
    const auto connection = gState.Connections.find(card);
    return connection != gState.Connections.end() ? PlayedIn(connection->second.Reader) : nullptr;
}

// The played card's answer; the scripted answer when there is no played card.
LONG Answer(const std::shared_ptr<AppletCard>& played, LPCBYTE command, DWORD commandLength,
            std::vector<unsigned char>& answer) {
    if (!played) {
        answer = gState.Answer;
        return gState.TransmitResult;
    }
    // With 2 left, two transmissions go through and bring the count to 0; the third finds 0, pulls
    // the card and is answered as removed.
    if (played->TransmitsLeft == 0) {
        PullLocked(*played);
    }
    if (played->TransmitsLeft > 0) {
        --played->TransmitsLeft;
    }
    // Also catches a card that was pulled or replaced while this transmission was hanging.
    if (!played->In) {
        return SCARD_W_REMOVED_CARD;
    }
    // The applet does not see a failed command, so its state is as before when the program tries
    // again.
    if (gState.FailTransmits > 0 && played == gState.Last) {
        --gState.FailTransmits;
        return gState.FailTransmitCode;
    }
    answer = played->Applet->Process(Bytes(command, command + commandLength));
    return SCARD_S_SUCCESS;
}

} // namespace

FAKE_API void FakePcsc_SetTransmitDelay(int milliseconds) {
    gTransmitDelayMs = milliseconds;
}

FAKE_API LONG SCardTransmit(SCARDHANDLE card, const SCARD_IO_REQUEST*, LPCBYTE command,
                            DWORD commandLength, SCARD_IO_REQUEST*, LPBYTE response,
                            LPDWORD length) {
    // Slept before the lock is taken, so that a slow transmission does not hold up other calls.
    std::this_thread::sleep_for(std::chrono::milliseconds(gTransmitDelayMs.load()));
    std::unique_lock<std::mutex> lock(gLock);
    // Counted before any hang, so a test can tell from TransmitCount that a transmission has
    // arrived and is waiting.
    ++gState.TransmitCount;
    // Holder is 0 outside any transaction, so this also catches a transmission while another
    // handle holds one.
    if (gState.Holder != card) {
        ++gState.TransmitsOutsideTransactions;
    }
    // This pointer keeps the card alive through the wait, even when a new card or a reset drops it
    // from the map meanwhile.
    const std::shared_ptr<AppletCard> played = PlayedFor(card);
    if (played && played->In) {
        // A reader that hangs: the answer waits, with the library free for
        // other calls, until the hang ends or the card leaves.
        gWake.wait(lock, [&] { return !gState.HangTransmits || !played->In; });
    }
    std::vector<unsigned char> answer;
    const LONG result = Answer(played, command, commandLength, answer);
    if (result != SCARD_S_SUCCESS) {
        // On failure neither the response nor its length is touched.
        return result;
    }
    // The answer is cut to the caller's buffer: 258 bytes into room for 256 arrive as 256, with
    // success.
    const DWORD n = std::min<DWORD>(*length, answer.size());
    std::copy_n(answer.begin(), n, response);
    *length = n;
    return SCARD_S_SUCCESS;
}

FAKE_API LONG SCardControl(SCARDHANDLE, DWORD, LPCVOID, DWORD, LPVOID, DWORD, LPDWORD) {
    // Control codes have no script here, so callers meet a reader without such features.
    return SCARD_E_UNSUPPORTED_FEATURE;
}

FAKE_API LONG SCardGetAttrib(SCARDHANDLE, DWORD, LPBYTE, LPDWORD) {
    // As with SCardControl, the caller has to manage without an attribute.
    return SCARD_E_UNSUPPORTED_FEATURE;
}
