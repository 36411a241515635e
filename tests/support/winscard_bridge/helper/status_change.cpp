/*
 * Waits for reader changes through pcsc-lite and answers the pseudo-reader's entry from its own
 * count of the readers. A call without that entry goes to pcsc-lite as it is; with it,
 * StatusChange takes turns between counting and waiting one slice. The count is written into the
 * states again after a pcsc-lite wait, because pcsc-lite fills the pseudo-reader's entry too. The
 * cancel counter in Contexts is compared between slices, so a cancel that falls outside a wait
 * still ends the call.
 */
#include "tests/support/winscard_bridge/helper/status_change.h"

#include <algorithm>
#include <chrono>
#include <strings.h>

namespace {

constexpr std::uint32_t kInfinite = 0xFFFFFFFF;
// A wait with the pseudo-reader is made of pcsc-lite waits this long at most,
// and the readers are counted again between two: a reader that came between
// the count and pcsc-lite's own start is seen one slice later.
constexpr std::uint32_t kSliceMs = 500;

// Having no readers is a count of 0 and a success here, so that the last reader going away is a
// change and not an error.
LONG CountReaders(SCARDCONTEXT context, std::uint32_t& count) {
    char* names = nullptr;
    DWORD length = SCARD_AUTOALLOCATE;
    const LONG result =
        SCardListReaders(context, nullptr, reinterpret_cast<char*>(&names), &length);
    count = 0;
    if (result == SCARD_E_NO_READERS_AVAILABLE) {
        return SCARD_S_SUCCESS;
    }
    if (result != SCARD_S_SUCCESS) {
        return result;
    }
    // A name begins at a character that is first or follows a NUL: "A\0B\0\0" has length 5 and
    // counts 2. The closing NULs add nothing.
    for (DWORD i = 0; i < length; ++i) {
        if (names[i] != '\0' && (i == 0 || names[i - 1] == '\0')) {
            ++count;
        }
    }
    SCardFreeMemory(context, names);
    return SCARD_S_SUCCESS;
}

std::uint32_t KnownCount(std::uint32_t currentState) {
    return currentState >> 16;
}

// Sets the pseudo-reader's event states; true when one of them changed.
bool ReportCount(std::vector<SCARD_READERSTATE>& states, const std::vector<std::uint32_t>& known,
                 std::uint32_t count) {
    bool changed = false;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (IsPnpNotification(states[i].szReader)) {
            // With 2 readers, a known state of 0x00020000 gives 0x00020000, unchanged; with 3 it
            // gives 0x00030002. The low word of the known state plays no part. `known` runs
            // parallel to `states`, index by index.
            const bool differs = KnownCount(known[i]) != count;
            states[i].dwEventState = (count << 16) | (differs ? SCARD_STATE_CHANGED : 0);
            changed = changed || differs;
        }
    }
    return changed;
}

bool AReaderChanged(const std::vector<SCARD_READERSTATE>& states) {
    for (const SCARD_READERSTATE& state : states) {
        if (!IsPnpNotification(state.szReader) && (state.dwEventState & SCARD_STATE_CHANGED) != 0) {
            return true;
        }
    }
    return false;
}

bool HasPnpNotification(const std::vector<SCARD_READERSTATE>& states) {
    for (const SCARD_READERSTATE& state : states) {
        if (IsPnpNotification(state.szReader)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool IsPnpNotification(const char* readerName) {
    return readerName != nullptr && strcasecmp(readerName, "\\\\?PnP?\\Notification") == 0;
}

LONG StatusChange(Contexts& contexts, SCARDCONTEXT context, std::uint32_t timeoutMs,
                  std::vector<SCARD_READERSTATE>& states, const std::vector<std::uint32_t>& known) {
    const auto entries = static_cast<DWORD>(states.size());
    if (!HasPnpNotification(states)) {
        return SCardGetStatusChange(context, timeoutMs, states.data(), entries);
    }
    // Taken before the first wait, so that a cancel during the call makes the numbers differ.
    const std::uint64_t cancelsBefore = contexts.Cancels(context);
    const auto start = std::chrono::steady_clock::now();
    bool waited = false;
    while (true) {
        std::uint32_t readers = 0;
        LONG result = CountReaders(context, readers);
        if (result != SCARD_S_SUCCESS) {
            return result;
        }
        if (ReportCount(states, known, readers)) {
            // The other entries get their present states, as in any answer.
            result = SCardGetStatusChange(context, 0, states.data(), entries);
            // Again, since the call above has written its own answer into the pseudo-reader's
            // entry. A timeout there still counts as success: the count has changed.
            ReportCount(states, known, readers);
            return result == SCARD_S_SUCCESS || result == SCARD_E_TIMEOUT ? SCARD_S_SUCCESS
                                                                          : result;
        }
        const auto elapsed =
            static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - start)
                                           .count());
        // A timeout of 700 ms gives a wait of 500 and then one of about 200. An infinite one gives
        // a full slice at each turn, so `left` does not reach 0.
        const std::uint64_t left = timeoutMs == kInfinite ? kSliceMs
                                   : elapsed >= timeoutMs ? 0
                                                          : timeoutMs - elapsed;
        // With a timeout of 0 the first turn still makes one pcsc-lite call, which fills the other
        // entries before the timeout is answered.
        if (waited && left == 0) {
            return SCARD_E_TIMEOUT;
        }
        result = SCardGetStatusChange(context,
                                      static_cast<DWORD>(std::min<std::uint64_t>(left, kSliceMs)),
                                      states.data(), entries);
        waited = true;
        if (result != SCARD_S_SUCCESS && result != SCARD_E_TIMEOUT) {
            return result;
        }
        // A failed count is passed over here; the count at the top of the next turn returns the
        // error if it lasts. A change is looked for before a cancel, so a change seen in the same
        // slice wins.
        if (CountReaders(context, readers) == SCARD_S_SUCCESS &&
            (ReportCount(states, known, readers) || AReaderChanged(states))) {
            return SCARD_S_SUCCESS;
        }
        if (contexts.Cancels(context) != cancelsBefore) {
            return SCARD_E_CANCELLED;
        }
    }
}
