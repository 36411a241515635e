// The exports about contexts, readers and their states. Each has Windows'
// signature; the A and W twins share one template over the character type.

#include "tests/support/winscard_bridge/dll/answer.h"
#include "tests/support/winscard_bridge/dll/out_buffer.h"
#include "tests/support/winscard_bridge/dll/text.h"

#include <algorithm>

namespace {

// Taken from Windows' own structure, this bounds the ATR copies both to and from the helper.
constexpr std::size_t kWindowsAtrSize = sizeof(SCARD_READERSTATEW::rgbAtr);

// The names of readers or of reader groups, as a multi-string of the caller's kind.
template <typename Char>
LONG ListNames(wire::Op op, SCARDCONTEXT context, Char* names, DWORD* length) {
    if (length == nullptr) {
        return SCARD_E_INVALID_PARAMETER;
    }
    Answer answer(Request(op).U64(context));
    const std::string listed = answer.Out().Text();
    const LONG result = answer.Result();
    if (result != SCARD_S_SUCCESS) {
        return result;
    }
    // The length counts characters of the caller's kind, with the terminators: the names "A" and
    // "B" make 5, one NUL after each and one more to close the list.
    const auto multi = text::MultiString<Char>(wire::SplitNames(listed));
    return PutOut(multi.data(), multi.size(), names, length);
}

// Sends the states in one request and reads the answers back in the same order. The A and W
// structures differ only in the type of szReader, so one body serves both.
template <typename State>
LONG GetStatusChange(SCARDCONTEXT context, DWORD timeout, State* states, DWORD count) {
    // A null array is accepted when count is 0, and the request still goes to the helper.
    if (count > 0 && states == nullptr) {
        return SCARD_E_INVALID_PARAMETER;
    }
    // Checked before the count is used to size the request and the vectors below.
    if (count > wire::kMaxReaderStates) {
        return SCARD_E_INVALID_VALUE;
    }
    wire::Writer request = Request(wire::Op::GetStatusChange);
    request.U64(context).U32(timeout).U32(count);
    for (DWORD i = 0; i < count; ++i) {
        const State& state = states[i];
        // cbAtr is the caller's and may exceed the array: 40 is cut to the 36 bytes that rgbAtr
        // holds.
        request.Text(text::ToUtf8(state.szReader))
            .U32(state.dwCurrentState)
            .Blob(state.rgbAtr, std::min<std::size_t>(state.cbAtr, kWindowsAtrSize));
    }
    Answer answer(request);
    // The answers are gathered here first and reach the caller's states only once Result() has
    // shown that they came whole. An answer cut short leaves the states untouched.
    std::vector<DWORD> events(count);
    std::vector<wire::Bytes> atrs(count);
    for (DWORD i = 0; i < count; ++i) {
        events[i] = answer.Out().U32();
        atrs[i] = answer.Out().Blob();
    }
    const LONG result = answer.Result();
    // A timeout still brings the readers' states, so they are written for it as for success.
    if (result == SCARD_S_SUCCESS || result == static_cast<LONG>(SCARD_E_TIMEOUT)) {
        for (DWORD i = 0; i < count; ++i) {
            State& state = states[i];
            // dwCurrentState is left alone: by the interface's custom the caller copies the event
            // state into it before asking again.
            state.dwEventState = events[i];
            // Cut to the array first and then used as the count of the copy, so the size reported
            // matches the bytes written.
            state.cbAtr = static_cast<DWORD>(std::min(atrs[i].size(), kWindowsAtrSize));
            std::copy_n(atrs[i].begin(), state.cbAtr, state.rgbAtr);
        }
    }
    return result;
}

// The service keeps no card database: no card type is known (Windows ignores
// unknown card names), so a search finds no card and a card's interfaces or
// provider are unknown. The context is still asked about, so that a stopped
// service and a context it does not know answer as they do elsewhere.
template <typename Char> LONG ListCards(SCARDCONTEXT context, Char* cards, DWORD* length) {
    if (length == nullptr) {
        return SCARD_E_INVALID_PARAMETER;
    }
    const LONG result = ResultOf(Request(wire::Op::IsValidContext).U64(context));
    if (result != SCARD_S_SUCCESS) {
        return result;
    }
    // Even an empty list goes through PutOut, so the caller's buffer and length are treated as
    // they are for readers' names.
    const auto none = text::MultiString<Char>({});
    return PutOut(none.data(), none.size(), cards, length);
}

LONG UnknownCard(SCARDCONTEXT context) {
    const LONG result = ResultOf(Request(wire::Op::IsValidContext).U64(context));
    // An error of the context comes before the unknown card, so a caller can tell a stopped
    // service from a missing card type.
    return result != SCARD_S_SUCCESS ? result : static_cast<LONG>(SCARD_E_UNKNOWN_CARD);
}

template <typename State> LONG LocateCards(SCARDCONTEXT context, State* states, DWORD count) {
    // Timeout 0 asks for the states as they are now, without waiting. SCARD_E_TIMEOUT then only
    // means that nothing differs from what the caller knew, and it becomes success below.
    const LONG result = GetStatusChange(context, 0, states, count);
    if (result != SCARD_S_SUCCESS && result != static_cast<LONG>(SCARD_E_TIMEOUT)) {
        return result;
    }
    for (DWORD i = 0; i < count; ++i) {
        // With no card types known no ATR can match, so this bit is cleared and the others are
        // kept.
        states[i].dwEventState &= ~static_cast<DWORD>(SCARD_STATE_ATRMATCH);
    }
    return SCARD_S_SUCCESS;
}

} // namespace

LONG WINAPI SCardEstablishContext(DWORD dwScope, LPCVOID, LPCVOID, LPSCARDCONTEXT phContext) {
    if (phContext == nullptr) {
        return SCARD_E_INVALID_PARAMETER;
    }
    // The anchor comes first: it gives the helper the process number that the request below names
    // again. If the helper cannot be reached, the call ends here.
    if (!link::EnsureAnchor()) {
        return SCARD_E_NO_SERVICE;
    }
    Answer answer(Request(wire::Op::EstablishContext).U64(link::Process()).U32(dwScope));
    // Contexts travel as 64 bits, whatever the width of SCARDCONTEXT, which is that of a pointer.
    const std::uint64_t context = answer.Out().U64();
    const LONG result = answer.Result();
    if (result == SCARD_S_SUCCESS) {
        *phContext = static_cast<SCARDCONTEXT>(context);
    }
    return result;
}

LONG WINAPI SCardReleaseContext(SCARDCONTEXT hContext) {
    return ResultOf(Request(wire::Op::ReleaseContext).U64(hContext));
}

LONG WINAPI SCardIsValidContext(SCARDCONTEXT hContext) {
    return ResultOf(Request(wire::Op::IsValidContext).U64(hContext));
}

// Works while another thread waits in SCardGetStatusChange, because each calling thread has its
// own connection and this request does not queue behind that wait.
LONG WINAPI SCardCancel(SCARDCONTEXT hContext) {
    return ResultOf(Request(wire::Op::Cancel).U64(hContext));
}

// Memory of SCARD_AUTOALLOCATE is the library's own: freeing it needs no
// service.
LONG WINAPI SCardFreeMemory(SCARDCONTEXT, LPCVOID pvMem) {
    FreeOut(pvMem);
    return SCARD_S_SUCCESS;
}

// pcsc-lite lists every reader whatever the groups asked.
LONG WINAPI SCardListReadersA(SCARDCONTEXT hContext, LPCSTR, LPSTR mszReaders,
                              LPDWORD pcchReaders) {
    // The A and W exports differ only in the type of this buffer, from which ListNames deduces its
    // character type.
    return ListNames(wire::Op::ListReaders, hContext, mszReaders, pcchReaders);
}

LONG WINAPI SCardListReadersW(SCARDCONTEXT hContext, LPCWSTR, LPWSTR mszReaders,
                              LPDWORD pcchReaders) {
    return ListNames(wire::Op::ListReaders, hContext, mszReaders, pcchReaders);
}

LONG WINAPI SCardListReaderGroupsA(SCARDCONTEXT hContext, LPSTR mszGroups, LPDWORD pcchGroups) {
    return ListNames(wire::Op::ListReaderGroups, hContext, mszGroups, pcchGroups);
}

LONG WINAPI SCardListReaderGroupsW(SCARDCONTEXT hContext, LPWSTR mszGroups, LPDWORD pcchGroups) {
    return ListNames(wire::Op::ListReaderGroups, hContext, mszGroups, pcchGroups);
}

LONG WINAPI SCardGetStatusChangeA(SCARDCONTEXT hContext, DWORD dwTimeout,
                                  LPSCARD_READERSTATEA rgReaderStates, DWORD cReaders) {
    return GetStatusChange(hContext, dwTimeout, rgReaderStates, cReaders);
}

LONG WINAPI SCardGetStatusChangeW(SCARDCONTEXT hContext, DWORD dwTimeout,
                                  LPSCARD_READERSTATEW rgReaderStates, DWORD cReaders) {
    return GetStatusChange(hContext, dwTimeout, rgReaderStates, cReaders);
}

LONG WINAPI SCardListCardsA(SCARDCONTEXT hContext, LPCBYTE, LPCGUID, DWORD, LPSTR mszCards,
                            LPDWORD pcchCards) {
    return ListCards(hContext, mszCards, pcchCards);
}

LONG WINAPI SCardListCardsW(SCARDCONTEXT hContext, LPCBYTE, LPCGUID, DWORD, LPWSTR mszCards,
                            LPDWORD pcchCards) {
    return ListCards(hContext, mszCards, pcchCards);
}

LONG WINAPI SCardListInterfacesA(SCARDCONTEXT hContext, LPCSTR, LPGUID, LPDWORD) {
    // The outputs are left unwritten, as this call does not succeed for any card name.
    return UnknownCard(hContext);
}

LONG WINAPI SCardListInterfacesW(SCARDCONTEXT hContext, LPCWSTR, LPGUID, LPDWORD) {
    return UnknownCard(hContext);
}

LONG WINAPI SCardGetProviderIdA(SCARDCONTEXT hContext, LPCSTR, LPGUID) {
    return UnknownCard(hContext);
}

LONG WINAPI SCardGetProviderIdW(SCARDCONTEXT hContext, LPCWSTR, LPGUID) {
    return UnknownCard(hContext);
}

LONG WINAPI SCardLocateCardsA(SCARDCONTEXT hContext, LPCSTR, LPSCARD_READERSTATEA rgReaderStates,
                              DWORD cReaders) {
    // The card names go unused; the caller gets its states refreshed, with the match bit cleared.
    return LocateCards(hContext, rgReaderStates, cReaders);
}

LONG WINAPI SCardLocateCardsW(SCARDCONTEXT hContext, LPCWSTR, LPSCARD_READERSTATEW rgReaderStates,
                              DWORD cReaders) {
    return LocateCards(hContext, rgReaderStates, cReaders);
}
