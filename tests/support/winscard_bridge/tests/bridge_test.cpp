// The tests' winscard.dll under Wine, against the real pcscd with the vpcd
// readers: a card in "Virtual PCD 00 00", none in "Virtual PCD 00 01". Run by
// test.sh, which answers each "ACTION VERB" line this program prints (pull or
// insert the card, stop or start pcscd, stop the helper) with "done" on its
// standard input. Loads winscard.dll as the program does, from the system
// folder only. Ends with "N passed, N failed"; exits 1 on a failure.
//   bridge_test.exe            the tests
//   bridge_test.exe --hold     (for a test) connects to the card, prints "held"
//                              and waits to be ended

#include <windows.h>
#include <winscard.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kReader0 = "Virtual PCD 00 00";
const char* const kReader1 = "Virtual PCD 00 01";
const wchar_t* const kReader0W = L"Virtual PCD 00 00";
const wchar_t* const kReader1W = L"Virtual PCD 00 01";
const wchar_t* const kPnp = L"\\\\?PnP?\\Notification";
// What the card in the first reader must answer, compared byte for byte through
// SCardGetStatusChange and SCardStatus, in both the W and the A forms.
const std::vector<BYTE> kAtr{0x3B, 0x67, 0x00, 0x00, 0x4B, 0x52, 0x56, 0x43, 0x41, 0x52, 0x44};
const std::vector<BYTE> kSelectThaiId{0x00, 0xA4, 0x04, 0x00, 0x08, 0xA0, 0x00,
                                      0x00, 0x00, 0x54, 0x48, 0x00, 0x01};
constexpr DWORD kWaitMs = 20000; // a bound for a change that comes, never a measure

HMODULE Library = nullptr;
// Made once in main and shared by most of the cases, also from their waiting threads. The cases
// with a pcscd of their own make their own contexts.
SCARDCONTEXT Context = 0;
int Passed = 0;
int Failed = 0;
// Set by a failed check and reset by main before a case, so several failed checks in one case
// count as one failure.
bool CaseFailed = false;

// A failed check prints and returns; the case goes on, so that what follows it (disconnecting,
// freeing, restoring the variable) still runs.
void Check(bool ok, const char* what, int line) {
    if (!ok) {
        std::printf("    line %d: %s\n", line, what);
        CaseFailed = true;
    }
}
void CheckResult(LONG got, LONG wanted, const char* what, int line) {
    if (got != wanted) {
        std::printf("    line %d: %s answered 0x%08lX, not 0x%08lX\n", line, what,
                    static_cast<unsigned long>(got), static_cast<unsigned long>(wanted));
        CaseFailed = true;
    }
}
#define CHECK(condition) Check((condition), #condition, __LINE__)
// The cast gives both sides the type LONG, so that an error code with its top bit set compares
// equal however the header types the constant. The call is evaluated once; its text is used for
// the message.
#define CHECK_RESULT(call, wanted) CheckResult((call), static_cast<LONG>(wanted), #call, __LINE__)

template <typename Function> Function* Entry(const char* name) {
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(Library, name)));
}
// The header's declaration gives the type and the loaded library the address, looked up by name at
// each use. Nothing is linked against winscard.dll, so the DLL under test is the one main has
// loaded.
#define API(name) (*Entry<decltype(::name)>(#name))

// Has test.sh do something and waits until it is done: what it said after
// "done".
std::string Ask(const char* action) {
    std::printf("ACTION %s\n", action);
    // Without the flush the line could stay in the buffer of a piped stdout, and this program and
    // test.sh would wait for each other.
    std::fflush(stdout);
    char line[128] = {};
    if (std::fgets(line, sizeof line, stdin) == nullptr) {
        std::printf("    no answer to ACTION %s\n", action);
        CaseFailed = true;
    }
    // The line end goes first, CR and LF alike, so that an answer used as a value, such as the
    // helper's address, carries no stray character.
    std::string said(line);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) {
        said.pop_back();
    }
    // "done abc" gives "abc": five characters, "done" and a space, are dropped. A bare "done"
    // gives an empty string.
    return said.size() > 5 ? said.substr(5) : std::string();
}

// Narrows unit by unit, which suits the ASCII names of the shared readers. The Thai names are
// compared as Split returns them.
template <typename Char> std::string Ascii(const Char* text) {
    std::string ascii;
    for (; *text != 0; ++text) {
        ascii += static_cast<char>(*text);
    }
    return ascii;
}

template <typename Char>
std::vector<std::basic_string<Char>> Split(const Char* multi, DWORD length) {
    std::vector<std::basic_string<Char>> names;
    // "A\0B\0\0" with length 5 gives "A" at 0 and "B" at 2, and stops at the NUL at 4. The loop
    // adds no empty name, so an empty one in the result can stand for a bad ending.
    for (DWORD i = 0; i < length && multi[i] != 0;) {
        names.emplace_back(multi + i);
        i += static_cast<DWORD>(names.back().size()) + 1;
    }
    // The length must count both closing NULs. A DLL that answers one too few gets an extra entry
    // here, and the comparison with the expected names fails.
    if (length < 2 || multi[length - 1] != 0 || multi[length - 2] != 0) {
        names.emplace_back(); // not ended by two NULs
    }
    return names;
}

// Brings W and A lists to one type, so that both compare with kBothReaders, and gives Split's mark
// for a bad ending a readable text.
template <typename Char> std::vector<std::string> Names(const Char* multi, DWORD length) {
    std::vector<std::string> names;
    for (const auto& name : Split(multi, length)) {
        names.push_back(name.empty() ? "(not ended by two NULs)" : Ascii(name.c_str()));
    }
    return names;
}

const std::vector<std::string> kBothReaders{kReader0, kReader1};

std::vector<BYTE> Atr(const SCARD_READERSTATEW& state) {
    return std::vector<BYTE>(state.rgbAtr, state.rgbAtr + state.cbAtr);
}

// The other fields start at zero, so an ATR length found after the call does not come from an
// earlier one.
SCARD_READERSTATEW State(const wchar_t* reader, DWORD current) {
    SCARD_READERSTATEW state{};
    state.szReader = reader;
    state.dwCurrentState = current;
    return state;
}

// The second reader as the service sees it now, for a wait that nothing ends.
SCARD_READERSTATEW SecondReaderAsItIs() {
    SCARD_READERSTATEW state = State(kReader1W, SCARD_STATE_UNAWARE);
    API(SCardGetStatusChangeW)(Context, 0, &state, 1);
    // Handed back without the changed bit, the event state says what the caller already knows. A
    // later wait then has no difference to report and lasts until a timeout, a cancel or a real
    // change.
    state.dwCurrentState = state.dwEventState & ~static_cast<DWORD>(SCARD_STATE_CHANGED);
    return state;
}

// Runs a function on a thread of its own, as the program's threads call.
template <typename Function> class Thread {
public:
    // The new thread gets `this`, so the object must stay where it is until the thread has ended.
    // Body is set before the thread starts; Handle is touched by the owner's side only.
    explicit Thread(Function function) : Body(function) {
        Handle = CreateThread(nullptr, 0, Start, this, 0, nullptr);
    }
    // Waits without a limit, because the bodies write to locals of the calling function through
    // references. Those locals must outlive the thread.
    ~Thread() { Join(); }
    // False means the time ran out: the handle stays open and Join may be called again. Once
    // joined, the handle is null and further calls, the destructor's included, return true at
    // once.
    bool Join(DWORD ms = INFINITE) {
        if (Handle == nullptr) {
            return true;
        }
        if (WaitForSingleObject(Handle, ms) != WAIT_OBJECT_0) {
            return false;
        }
        CloseHandle(Handle);
        Handle = nullptr;
        return true;
    }

private:
    static DWORD WINAPI Start(LPVOID self) {
        static_cast<Thread*>(self)->Body();
        return 0;
    }
    Function Body;
    HANDLE Handle = nullptr;
};

// A new thread gets a connection of its own, made with the environment variable as it stands then.
// The main thread's connection would not show a change of the variable.
LONG EstablishOnAThreadOfItsOwn() {
    LONG result = 0;
    Thread thread([&result] {
        SCARDCONTEXT context = 0;
        result = API(SCardEstablishContext)(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context);
        if (result == SCARD_S_SUCCESS) {
            API(SCardReleaseContext)(context);
        }
    });
    thread.Join();
    return result;
}

// Connects through SCardConnectW or SCardConnectA, as the reader's name is.
template <typename Char>
SCARDHANDLE Connect(const Char* reader, DWORD share, LONG& result, DWORD* active = nullptr) {
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    // Both protocols are offered and the card settles which one is used; `active` tells the caller
    // the outcome.
    constexpr DWORD kProtocols = SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1;
    // Decided when compiled, so the branch with the wrong character type is not built for the
    // given name.
    if constexpr (sizeof(Char) == sizeof(wchar_t)) {
        result = API(SCardConnectW)(Context, reader, share, kProtocols, &card, &protocol);
    } else {
        result = API(SCardConnectA)(Context, reader, share, kProtocols, &card, &protocol);
    }
    if (active != nullptr) {
        *active = protocol;
    }
    return card;
}

// --- the cases ---------------------------------------------------------------

void ListsTheReadersThroughW() {
    DWORD length = 0;
    CHECK_RESULT(API(SCardListReadersW)(Context, nullptr, nullptr, &length), SCARD_S_SUCCESS);
    std::wstring buffer(length, L'\0');
    // One character short: the call must refuse and put the length it needs back into `small`.
    DWORD small = length - 1;
    CHECK_RESULT(API(SCardListReadersW)(Context, nullptr, buffer.data(), &small),
                 SCARD_E_INSUFFICIENT_BUFFER);
    CHECK(small == length);
    CHECK_RESULT(API(SCardListReadersW)(Context, nullptr, buffer.data(), &length), SCARD_S_SUCCESS);
    CHECK(Names(buffer.data(), length) == kBothReaders);

    // With SCARD_AUTOALLOCATE the buffer argument is really the address of a pointer, hence the
    // cast. The memory belongs to the DLL and goes back through SCardFreeMemory.
    LPWSTR allocated = nullptr;
    DWORD allocatedLength = SCARD_AUTOALLOCATE;
    CHECK_RESULT(API(SCardListReadersW)(Context, nullptr, reinterpret_cast<LPWSTR>(&allocated),
                                        &allocatedLength),
                 SCARD_S_SUCCESS);
    CHECK(allocatedLength == length);
    CHECK(allocated != nullptr && Names(allocated, allocatedLength) == kBothReaders);
    CHECK_RESULT(API(SCardFreeMemory)(Context, allocated), SCARD_S_SUCCESS);
}

void ListsTheReadersThroughA() {
    LPSTR allocated = nullptr;
    DWORD length = SCARD_AUTOALLOCATE;
    CHECK_RESULT(
        API(SCardListReadersA)(Context, nullptr, reinterpret_cast<LPSTR>(&allocated), &length),
        SCARD_S_SUCCESS);
    CHECK(allocated != nullptr && Names(allocated, length) == kBothReaders);
    CHECK_RESULT(API(SCardFreeMemory)(Context, allocated), SCARD_S_SUCCESS);
}

void TellsTheStatesOfBothReaders() {
    // SCARD_STATE_UNAWARE says that the caller knows nothing, so the present states are answered
    // at once, even with a timeout of 0.
    SCARD_READERSTATEW states[2] = {State(kReader0W, SCARD_STATE_UNAWARE),
                                    State(kReader1W, SCARD_STATE_UNAWARE)};
    CHECK_RESULT(API(SCardGetStatusChangeW)(Context, 0, states, 2), SCARD_S_SUCCESS);
    CHECK((states[0].dwEventState & SCARD_STATE_PRESENT) != 0);
    CHECK(Atr(states[0]) == kAtr);
    CHECK((states[1].dwEventState & SCARD_STATE_EMPTY) != 0);

    // The A call has a structure of its own, with a narrow reader name, and must bring the same
    // state and ATR.
    SCARD_READERSTATEA state{};
    state.szReader = kReader0;
    CHECK_RESULT(API(SCardGetStatusChangeA)(Context, 0, &state, 1), SCARD_S_SUCCESS);
    CHECK((state.dwEventState & SCARD_STATE_PRESENT) != 0);
    CHECK(std::vector<BYTE>(state.rgbAtr, state.rgbAtr + state.cbAtr) == kAtr);
}

void AStatusChangeWithoutAChangeTimesOut() {
    SCARD_READERSTATEW state = SecondReaderAsItIs();
    CHECK_RESULT(API(SCardGetStatusChangeW)(Context, 300, &state, 1), SCARD_E_TIMEOUT);
}

void ThePseudoReaderAnswersTheNumberOfReaders() {
    // A current state of 0 claims that no readers are known, so two readers are a change:
    // 0x00020002, the count in the high word and the changed bit in the low one.
    SCARD_READERSTATEW pnp = State(kPnp, 0);
    CHECK_RESULT(API(SCardGetStatusChangeW)(Context, 0, &pnp, 1), SCARD_S_SUCCESS);
    CHECK(pnp.dwEventState == (2u << 16 | SCARD_STATE_CHANGED));

    // The answer goes back as it came, changed bit included. The high word alone is compared, so
    // nothing differs and the wait runs out, with the count still filled in.
    pnp.dwCurrentState = pnp.dwEventState;
    CHECK_RESULT(API(SCardGetStatusChangeW)(Context, 300, &pnp, 1), SCARD_E_TIMEOUT);
    CHECK(pnp.dwEventState >> 16 == 2);

    // Answered for a change of a reader: the count, unchanged.
    SCARD_READERSTATEW states[2] = {State(kPnp, 2u << 16), State(kReader0W, SCARD_STATE_UNAWARE)};
    CHECK_RESULT(API(SCardGetStatusChangeW)(Context, INFINITE, states, 2), SCARD_S_SUCCESS);
    CHECK(states[0].dwEventState == 2u << 16);
    CHECK((states[1].dwEventState & (SCARD_STATE_CHANGED | SCARD_STATE_PRESENT)) ==
          (SCARD_STATE_CHANGED | SCARD_STATE_PRESENT));
}

void ACancelFromAnotherThreadEndsAWait() {
    // Two kinds of wait: one that pcsc-lite can do by itself, and one with the pseudo-reader at
    // its present count, which StatusChange cuts into slices. A cancel has to end both.
    const std::vector<std::vector<SCARD_READERSTATEW>> cases{
        {SecondReaderAsItIs()},
        {SecondReaderAsItIs(), State(kPnp, 2u << 16)},
    };
    // A copy for each turn, since the waiting thread has its answers written into it.
    for (std::vector<SCARD_READERSTATEW> states : cases) {
        LONG result = 0;
        Thread waiter([&] {
            result = API(SCardGetStatusChangeW)(Context, INFINITE, states.data(),
                                                static_cast<DWORD>(states.size()));
        });
        // A cancellation before the wait begins is lost, as on Windows: ask
        // again until the wait has ended.
        bool ended = false;
        // 400 tries of 50 ms bound the wait at about 20 seconds. Join's result, and not the
        // cancel's, tells whether the wait has ended.
        for (int tries = 0; tries < 400 && !ended; ++tries) {
            CHECK_RESULT(API(SCardCancel)(Context), SCARD_S_SUCCESS);
            ended = waiter.Join(50);
        }
        CHECK(ended);
        CHECK_RESULT(result, SCARD_E_CANCELLED);
    }
}

void ACardAnswersSelectInATransactionThroughW() {
    LONG result = 0;
    DWORD protocol = 0;
    const SCARDHANDLE card = Connect(kReader0W, SCARD_SHARE_SHARED, result, &protocol);
    CHECK_RESULT(result, SCARD_S_SUCCESS);
    CHECK(protocol == SCARD_PROTOCOL_T0);
    // The DLL exports these as data, so GetProcAddress gives the address of a structure and not of
    // a function. Its length of 8 is two DWORDs.
    const auto* t0 = reinterpret_cast<const SCARD_IO_REQUEST*>(
        reinterpret_cast<void*>(GetProcAddress(Library, "g_rgSCardT0Pci")));
    const auto* t1 = reinterpret_cast<const SCARD_IO_REQUEST*>(
        reinterpret_cast<void*>(GetProcAddress(Library, "g_rgSCardT1Pci")));
    CHECK(t0 != nullptr && t0->dwProtocol == SCARD_PROTOCOL_T0 && t0->cbPciLength == 8);
    CHECK(t1 != nullptr && t1->dwProtocol == SCARD_PROTOCOL_T1);

    CHECK_RESULT(API(SCardBeginTransaction)(card), SCARD_S_SUCCESS);
    // Room for 256 bytes of data and the two status bytes.
    BYTE answer[258] = {};
    DWORD length = sizeof answer;
    SCARD_IO_REQUEST received{};
    CHECK_RESULT(API(SCardTransmit)(card, t0, kSelectThaiId.data(),
                                    static_cast<DWORD>(kSelectThaiId.size()), &received, answer,
                                    &length),
                 SCARD_S_SUCCESS);
    // Under T=0 the card answers 61 xx when xx bytes are waiting, and GET RESPONSE fetches them.
    // With 61 0A the next command ends in 0A and its answer is 12 bytes long: ten of data, then 90
    // 00.
    CHECK(length == 2 && answer[0] == 0x61);
    CHECK(received.dwProtocol == SCARD_PROTOCOL_T0);
    const BYTE waiting = answer[1];
    const BYTE getResponse[] = {0x00, 0xC0, 0x00, 0x00, waiting};
    // The length is both input and output: after the first transmit it holds 2, and must be the
    // buffer's size again.
    length = sizeof answer;
    CHECK_RESULT(
        API(SCardTransmit)(card, t0, getResponse, sizeof getResponse, nullptr, answer, &length),
        SCARD_S_SUCCESS);
    CHECK(length == waiting + 2u && answer[length - 2] == 0x90 && answer[length - 1] == 0x00);
    // The card was connected with T=0, so a request header for T=1 must be refused. The
    // transaction is still open and is ended after it.
    length = sizeof answer;
    CHECK_RESULT(API(SCardTransmit)(card, t1, kSelectThaiId.data(),
                                    static_cast<DWORD>(kSelectThaiId.size()), nullptr, answer,
                                    &length),
                 SCARD_E_PROTO_MISMATCH);
    CHECK_RESULT(API(SCardEndTransaction)(card, SCARD_LEAVE_CARD), SCARD_S_SUCCESS);

    wchar_t name[64] = {};
    // In characters, not bytes. The name comes back as a list ended by two NULs, which is why it
    // goes through Names.
    DWORD nameLength = 64;
    DWORD state = 0;
    BYTE atr[36] = {};
    DWORD atrLength = sizeof atr;
    CHECK_RESULT(API(SCardStatusW)(card, name, &nameLength, &state, &protocol, atr, &atrLength),
                 SCARD_S_SUCCESS);
    CHECK(Names(name, nameLength) == std::vector<std::string>{kReader0});
    // pcsc-lite calls a card connected with a protocol negotiable; the translated answer has to be
    // Windows' specific, 6.
    CHECK(state == SCARD_SPECIFIC);
    CHECK(protocol == SCARD_PROTOCOL_T0);
    CHECK(std::vector<BYTE>(atr, atr + atrLength) == kAtr);

    // pcsc-lite's "unsupported" (0x8010001F) in Windows' number.
    DWORD returned = 0;
    CHECK_RESULT(
        API(SCardControl)(card, SCARD_CTL_CODE(3400), nullptr, 0, answer, sizeof answer, &returned),
        SCARD_E_UNSUPPORTED_FEATURE);
    // The reset drops what was agreed with the card, so the protocol is settled again and must
    // once more be T=0. The handle stays valid and is disconnected below.
    CHECK_RESULT(API(SCardReconnect)(card, SCARD_SHARE_SHARED,
                                     SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, SCARD_RESET_CARD,
                                     &protocol),
                 SCARD_S_SUCCESS);
    CHECK(protocol == SCARD_PROTOCOL_T0);
    CHECK_RESULT(API(SCardDisconnect)(card, SCARD_LEAVE_CARD), SCARD_S_SUCCESS);
}

void ACardsStatusThroughAIsAllocated() {
    LONG result = 0;
    const SCARDHANDLE card = Connect(kReader0, SCARD_SHARE_SHARED, result);
    CHECK_RESULT(result, SCARD_S_SUCCESS);
    DWORD protocol = 0;
    // The name and the ATR are allocated separately, so they are two pointers, each passed by its
    // address under a cast, and are freed by two calls.
    LPSTR name = nullptr;
    DWORD nameLength = SCARD_AUTOALLOCATE;
    LPBYTE atr = nullptr;
    DWORD atrLength = SCARD_AUTOALLOCATE;
    DWORD state = 0;
    CHECK_RESULT(API(SCardStatusA)(card, reinterpret_cast<LPSTR>(&name), &nameLength, &state,
                                   &protocol, reinterpret_cast<LPBYTE>(&atr), &atrLength),
                 SCARD_S_SUCCESS);
    CHECK(name != nullptr && Names(name, nameLength) == std::vector<std::string>{kReader0});
    CHECK(atr != nullptr && std::vector<BYTE>(atr, atr + atrLength) == kAtr);
    API(SCardFreeMemory)(Context, name);
    API(SCardFreeMemory)(Context, atr);
    CHECK_RESULT(API(SCardDisconnect)(card, SCARD_LEAVE_CARD), SCARD_S_SUCCESS);
}

void ACardPulledAndPutBackIsSeen() {
    Ask("pull");
    // The current state still claims a card. Whether the service has noticed the pull before this
    // call or notices it during the wait, the difference ends it.
    SCARD_READERSTATEW state = State(kReader0W, SCARD_STATE_PRESENT);
    CHECK_RESULT(API(SCardGetStatusChangeW)(Context, kWaitMs, &state, 1), SCARD_S_SUCCESS);
    CHECK((state.dwEventState & SCARD_STATE_EMPTY) != 0);

    state = State(kReader0W, SCARD_STATE_EMPTY);
    LONG result = 0;
    // Started before the card is put back, to have a wait in progress when it comes. If the card
    // is faster, the claimed empty state differs and the call returns just the same.
    Thread waiter([&] { result = API(SCardGetStatusChangeW)(Context, kWaitMs, &state, 1); });
    Ask("insert");
    // The thread writes `result` and `state`, so they may be read only after it has ended.
    waiter.Join();
    CHECK_RESULT(result, SCARD_S_SUCCESS);
    CHECK((state.dwEventState & SCARD_STATE_PRESENT) != 0);
    CHECK(Atr(state) == kAtr);
}

// A process that ends without letting go (killed here) leaves no connection
// behind: the card can be had alone at once after.
void AProcessThatEndsLeavesTheCardFree() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --hold";
    // Makes the pipe's handles inheritable, as the child needs the write end for its output. The
    // read end is taken out again below and stays with this process.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant. The first TRUE-or-FALSE argument lets the child inherit the write end.
    CHECK(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                         &startup, &child));
    // With this copy closed, the child holds the write end. If it ends without a word, ReadFile
    // returns instead of waiting for good.
    CloseHandle(writeEnd);
    char said[16] = {};
    DWORD got = 0;
    ReadFile(readEnd, said, sizeof said - 1, &got, nullptr);
    CloseHandle(readEnd);
    // A test of the beginning only, so the line end after "held" does not matter.
    CHECK(std::string(said, got).rfind("held", 0) == 0);

    LONG result = 0;
    // The refusal proves that the child really holds the card. Without it, the success after the
    // kill would prove nothing.
    SCARDHANDLE card = Connect(kReader0W, SCARD_SHARE_EXCLUSIVE, result);
    CHECK_RESULT(result, SCARD_E_SHARING_VIOLATION);
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    // The helper lets go of the process's context once it sees the end.
    for (int tries = 0; tries < 200 && result == static_cast<LONG>(SCARD_E_SHARING_VIOLATION);
         ++tries) {
        Sleep(tries == 0 ? 0 : 50);
        card = Connect(kReader0W, SCARD_SHARE_EXCLUSIVE, result);
    }
    CHECK_RESULT(result, SCARD_S_SUCCESS);
    API(SCardDisconnect)(card, SCARD_LEAVE_CARD);
}

// The test's own pcscd (started by "ACTION thai-readers"): its vpcd readers
// are named "เครื่องอ่าน 00 00" and "เครื่องอ่าน 00 01" ("reader"), and a
// helper of its own serves it. Nothing else uses it, so that it can be
// stopped and started again.
const std::wstring kThai = L"\u0E40\u0E04\u0E23\u0E37\u0E48\u0E2D\u0E07\u0E2D\u0E48\u0E32\u0E19";
const std::vector<std::wstring> kThaiReaders{kThai + L" 00 00", kThai + L" 00 01"};
// Filled by ReaderNamesWithThaiLettersArriveWhole and used again by PcscdStoppedAndStartedAgain,
// which must therefore come later in kCases.
std::string ThaiHelper;

// Runs `body` on a thread of its own, whose connection goes to that helper.
template <typename Body> void WithTheThaiHelper(Body body) {
    char previous[64] = {};
    // The variable belongs to the whole process, so it is put back once the thread has ended. The
    // main thread keeps the connection it has, and Context goes on working with the shared
    // service.
    GetEnvironmentVariableA("KORAVEN_WINSCARD_BRIDGE", previous, sizeof previous);
    SetEnvironmentVariableA("KORAVEN_WINSCARD_BRIDGE", ThaiHelper.c_str());
    Thread thread(body);
    thread.Join();
    SetEnvironmentVariableA("KORAVEN_WINSCARD_BRIDGE", previous);
}

// A context of the test's own pcscd once it has its readers (until the
// pseudo-reader's count is no longer 0).
SCARDCONTEXT ThaiContext() {
    SCARDCONTEXT context = 0;
    CHECK_RESULT(API(SCardEstablishContext)(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context),
                 SCARD_S_SUCCESS);
    // Claiming 0 readers makes the call return as soon as there is one, up to kWaitMs. The caller
    // releases the context.
    SCARD_READERSTATEW pnp = State(kPnp, 0);
    CHECK_RESULT(API(SCardGetStatusChangeW)(context, kWaitMs, &pnp, 1), SCARD_S_SUCCESS);
    return context;
}

template <typename Char> std::vector<std::basic_string<Char>> ReaderNames(SCARDCONTEXT context) {
    Char* names = nullptr;
    DWORD length = SCARD_AUTOALLOCATE;
    LONG result = 0;
    if constexpr (sizeof(Char) == sizeof(wchar_t)) {
        result = API(SCardListReadersW)(context, nullptr, reinterpret_cast<Char*>(&names), &length);
    } else {
        result = API(SCardListReadersA)(context, nullptr, reinterpret_cast<Char*>(&names), &length);
    }
    CHECK_RESULT(result, SCARD_S_SUCCESS);
    // After a failure there is no list to split or to free; the empty result also fails the
    // caller's comparison.
    if (result != SCARD_S_SUCCESS) {
        return {};
    }
    auto split = Split(names, length);
    API(SCardFreeMemory)(context, names);
    return split;
}

std::string InAnsiCodePage(const std::wstring& text) {
    // The length -1 makes both calls include the closing NUL, which pop_back then drops. In a code
    // page with one byte for a Thai letter, the 17 characters of a reader's name give 18, then 17.
    const int length =
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi.data(), length, nullptr, nullptr);
    ansi.pop_back();
    return ansi;
}

void ReaderNamesWithThaiLettersArriveWhole() {
    ThaiHelper = Ask("thai-readers");
    WithTheThaiHelper([] {
        const SCARDCONTEXT context = ThaiContext();
        CHECK(ReaderNames<wchar_t>(context) == kThaiReaders);
        CHECK(ReaderNames<char>(context) ==
              (std::vector<std::string>{InAnsiCodePage(kThaiReaders[0]),
                                        InAnsiCodePage(kThaiReaders[1])}));
        SCARDHANDLE card = 0;
        DWORD protocol = 0;
        // A direct connection needs no card and no protocol. It sends the Thai name towards the
        // service, and SCardStatusW below brings it back, so both directions are tested.
        CHECK_RESULT(API(SCardConnectW)(context, kThaiReaders[0].c_str(), SCARD_SHARE_DIRECT, 0,
                                        &card, &protocol),
                     SCARD_S_SUCCESS);
        wchar_t name[64] = {};
        DWORD length = 64;
        CHECK_RESULT(API(SCardStatusW)(card, name, &length, nullptr, nullptr, nullptr, nullptr),
                     SCARD_S_SUCCESS);
        CHECK(Split(name, length) == std::vector<std::wstring>{kThaiReaders[0]});
        API(SCardDisconnect)(card, SCARD_LEAVE_CARD);
        API(SCardReleaseContext)(context);
    });
}

// On the test's own pcscd: the shared one is never stopped.
void PcscdStoppedAndStartedAgain() {
    WithTheThaiHelper([] {
        // Made while pcscd runs, to see what becomes of an old context when its service goes away.
        const SCARDCONTEXT before = ThaiContext();
        Ask("stop-thai-pcscd");
        SCARDCONTEXT context = 0;
        CHECK_RESULT(API(SCardEstablishContext)(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context),
                     SCARD_E_NO_SERVICE);
        DWORD length = 0;
        const LONG listed = API(SCardListReadersW)(before, nullptr, nullptr, &length);
        // The exact code is printed for the reader of the log; the check asks only that the call
        // does not succeed.
        std::printf("    a context made before pcscd stopped lists readers with 0x%08lX\n",
                    static_cast<unsigned long>(listed));
        CHECK(listed != SCARD_S_SUCCESS);
        Ask("start-thai-pcscd");
        // Waits for the readers again, since a pcscd just started may not have them yet. The
        // context from before the stop is not used for this.
        context = ThaiContext();
        CHECK(ReaderNames<wchar_t>(context) == kThaiReaders);
        API(SCardReleaseContext)(context);
        API(SCardReleaseContext)(before);
    });
}

void WithoutTheVariableThereIsNoService() {
    char address[64] = {};
    GetEnvironmentVariableA("KORAVEN_WINSCARD_BRIDGE", address, sizeof address);
    // A null value removes the variable, which is not the same as setting it to nothing. The
    // second establish, after it is restored, shows that the failure came from the variable.
    SetEnvironmentVariableA("KORAVEN_WINSCARD_BRIDGE", nullptr);
    CHECK_RESULT(EstablishOnAThreadOfItsOwn(), SCARD_E_NO_SERVICE);
    SetEnvironmentVariableA("KORAVEN_WINSCARD_BRIDGE", address);
    CHECK_RESULT(EstablishOnAThreadOfItsOwn(), SCARD_S_SUCCESS);
}

void WithTheHelperGoneEveryCallAnswersNoService() {
    // Nothing starts the helper again, so this case has to stay last in kCases.
    Ask("stop-helper");
    DWORD length = 0;
    CHECK_RESULT(API(SCardListReadersW)(Context, nullptr, nullptr, &length), SCARD_E_NO_SERVICE);
    // No service, and not an invalid handle: without the helper the DLL cannot tell whether the
    // context is known.
    CHECK_RESULT(API(SCardIsValidContext)(Context), SCARD_E_NO_SERVICE);
    SCARD_READERSTATEW state = State(kReader0W, SCARD_STATE_UNAWARE);
    CHECK_RESULT(API(SCardGetStatusChangeW)(Context, 0, &state, 1), SCARD_E_NO_SERVICE);
    SCARDCONTEXT context = 0;
    CHECK_RESULT(API(SCardEstablishContext)(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context),
                 SCARD_E_NO_SERVICE);
    // A thread without a connection must get the same answer as the main thread, whose connection
    // has broken.
    CHECK_RESULT(EstablishOnAThreadOfItsOwn(), SCARD_E_NO_SERVICE);
}

struct Case {
    const char* Name;
    void (*Run)();
};

// Run in this order, and the order matters: the first Thai case starts the service that the
// stopping case needs, and the last one leaves no helper behind.
const Case kCases[] = {
    {"lists the readers through W", ListsTheReadersThroughW},
    {"lists the readers through A", ListsTheReadersThroughA},
    {"tells the states of both readers", TellsTheStatesOfBothReaders},
    {"a status change without a change times out", AStatusChangeWithoutAChangeTimesOut},
    {"the pseudo-reader answers the number of readers", ThePseudoReaderAnswersTheNumberOfReaders},
    {"a cancel from another thread ends a wait", ACancelFromAnotherThreadEndsAWait},
    {"a card answers SELECT in a transaction through W", ACardAnswersSelectInATransactionThroughW},
    {"a card's status through A is allocated", ACardsStatusThroughAIsAllocated},
    {"a card pulled and put back is seen", ACardPulledAndPutBackIsSeen},
    {"a process that ends leaves the card free", AProcessThatEndsLeavesTheCardFree},
    {"reader names with Thai letters arrive whole", ReaderNamesWithThaiLettersArriveWhole},
    {"without the variable there is no service", WithoutTheVariableThereIsNoService},
    {"pcscd stopped and started again", PcscdStoppedAndStartedAgain},
    {"with the helper gone every call answers no service",
     WithTheHelperGoneEveryCallAnswersNoService},
};

// Waits until the service has read the card in the first reader.
bool CardIsIn() {
    SCARD_READERSTATEW state = State(kReader0W, SCARD_STATE_UNAWARE);
    for (int tries = 0; tries < 10; ++tries) {
        const LONG result = API(SCardGetStatusChangeW)(Context, 1000, &state, 1);
        if (result != SCARD_S_SUCCESS && result != static_cast<LONG>(SCARD_E_TIMEOUT)) {
            return false;
        }
        // The ATR is asked for as well as the present bit, because the cases compare it.
        if ((state.dwEventState & SCARD_STATE_PRESENT) != 0 && state.cbAtr > 0) {
            return true;
        }
        // The first call answers at once. With its answer as the known state, the next one waits
        // up to a second for something new, so ten tries take about ten seconds at most.
        state.dwCurrentState = state.dwEventState & ~static_cast<DWORD>(SCARD_STATE_CHANGED);
    }
    return false;
}

// The system folder's winscard.dll, and not Wine's own: Wine's answers
// SCardEstablishContext with SCARD_F_INTERNAL_ERROR.
bool LoadedTheTestsOwn() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(Library, path, MAX_PATH);
    std::printf("winscard.dll loaded from %ls\n", path);
    const std::wstring loaded(path);
    const std::wstring wanted = L"\\system32\\winscard.dll";
    // Compares the end of the path without regard to case, so the drive and the Windows folder may
    // have other names. The length test comes first, as the subtraction below would otherwise run
    // before the start.
    return loaded.size() > wanted.size() &&
           _wcsicmp(loaded.c_str() + loaded.size() - wanted.size(), wanted.c_str()) == 0;
}

int Hold() {
    LONG result = 0;
    // The handle is dropped on purpose: the connection must still be open when the parent kills
    // this process.
    Connect(kReader0W, SCARD_SHARE_SHARED, result);
    if (result != SCARD_S_SUCCESS) {
        return 1;
    }
    std::printf("held\n");
    // The parent reads "held" from a pipe and would wait on it while the text sat in the buffer.
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Searches the system folder alone, so a winscard.dll beside the program or on the path is not
    // taken.
    Library = LoadLibraryExW(L"winscard.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    const bool hold = argc > 1 && std::string(argv[1]) == "--hold";
    if (Library == nullptr || API(SCardEstablishContext)(SCARD_SCOPE_SYSTEM, nullptr, nullptr,
                                                         &Context) != SCARD_S_SUCCESS) {
        std::printf("winscard.dll %s, or it does not reach the helper\n",
                    Library == nullptr ? "does not load" : "loads");
        std::printf("0 passed, 1 failed\n");
        return 1;
    }
    // Before LoadedTheTestsOwn, which prints the DLL's path: the parent expects "held" to be the
    // first text in the pipe.
    if (hold) {
        return Hold();
    }
    if (!LoadedTheTestsOwn()) {
        std::printf("not the system folder's winscard.dll\n0 passed, 1 failed\n");
        return 1;
    }
    // The cases take the card in the first reader for granted, so without it the run ends here
    // with one clear failure instead of many.
    if (!CardIsIn()) {
        std::printf("the card is not in \"%s\"\n0 passed, 1 failed\n", kReader0);
        return 1;
    }
    for (const Case& testCase : kCases) {
        CaseFailed = false;
        testCase.Run();
        std::printf("%s %s\n", CaseFailed ? "FAILED" : "passed", testCase.Name);
        std::fflush(stdout);
        // The conditional yields the counter itself and not a copy, so the increment reaches
        // Failed or Passed.
        ++(CaseFailed ? Failed : Passed);
    }
    std::printf("%d passed, %d failed\n", Passed, Failed);
    return Failed == 0 ? 0 : 1;
}
