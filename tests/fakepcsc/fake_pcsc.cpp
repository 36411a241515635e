// A stand-in PC/SC library with pcsc-lite's export names. It plays readers
// and cards on demand; everything not scripted succeeds.

#include "tests/fakepcsc/fake_pcsc.h"

#include <winscard.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#define FAKE_API extern "C" __attribute__((visibility("default")))

namespace {

struct CardSlot {
    unsigned long eventState = SCARD_STATE_EMPTY;
    std::vector<unsigned char> atr;
};

struct State {
    std::vector<unsigned char> answer;
    long transmitResult = SCARD_S_SUCCESS;
    unsigned long activeProtocol = SCARD_PROTOCOL_T0;
    int transmitCount = 0;
    std::vector<std::string> readers{"Fake Reader 0"};
    std::map<std::string, CardSlot> cards;
    int pnpMode = 0;
    long failCode = 0;
    int failCount = 0;
    SCARDCONTEXT nextContext = 1;
    std::vector<std::string> log;
};

std::mutex gLock;
State gState;

void Log(const std::string& entry) {
    gState.log.push_back(entry);
}

[[maybe_unused]] bool Listed(const char* name) {
    return std::find(gState.readers.begin(), gState.readers.end(), name) != gState.readers.end();
}

} // namespace

FAKE_API void FakePcsc_Reset() {
    std::lock_guard<std::mutex> guard(gLock);
    gState = State{};
}

FAKE_API void FakePcsc_SetTransmitAnswer(const unsigned char* bytes, unsigned long length,
                                         long result) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.answer.assign(bytes, bytes + length);
    gState.transmitResult = result;
}

FAKE_API void FakePcsc_SetActiveProtocol(unsigned long protocol) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.activeProtocol = protocol;
}

FAKE_API int FakePcsc_TransmitCount() {
    std::lock_guard<std::mutex> guard(gLock);
    return gState.transmitCount;
}

FAKE_API void FakePcsc_SetReaders(const char* names) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.readers.clear();
    std::istringstream lines(names);
    std::string name;
    while (std::getline(lines, name)) {
        if (!name.empty()) {
            gState.readers.push_back(name);
        }
    }
}

FAKE_API void FakePcsc_SetReaderState(const char* name, unsigned long eventState,
                                      const unsigned char* atr, unsigned long atrLength) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.cards[name] = CardSlot{eventState, std::vector<unsigned char>(atr, atr + atrLength)};
}

FAKE_API void FakePcsc_SetPnpMode(int mode) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.pnpMode = mode;
}

FAKE_API void FakePcsc_FailListings(long code, int count) {
    std::lock_guard<std::mutex> guard(gLock);
    gState.failCode = code;
    gState.failCount = count;
}

FAKE_API unsigned long FakePcsc_Log(char* buffer, unsigned long size) {
    std::lock_guard<std::mutex> guard(gLock);
    std::string text;
    for (const auto& entry : gState.log) {
        text += entry + "\n";
    }
    if (buffer != nullptr && size > 0) {
        const unsigned long n = std::min<unsigned long>(size - 1, text.size());
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return text.size();
}

FAKE_API void FakePcsc_ClearLog() {
    std::lock_guard<std::mutex> guard(gLock);
    gState.log.clear();
}

FAKE_API LONG SCardEstablishContext(DWORD, LPCVOID, LPCVOID, LPSCARDCONTEXT context) {
    std::lock_guard<std::mutex> guard(gLock);
    *context = gState.nextContext++;
    Log("establish:" + std::to_string(*context));
    return SCARD_S_SUCCESS;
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
    if (readers == nullptr && gState.failCount > 0) {
        --gState.failCount;
        return gState.failCode;
    }
    if (gState.readers.empty()) {
        return SCARD_E_NO_READERS_AVAILABLE;
    }
    std::string multi;
    for (const auto& name : gState.readers) {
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
    return SCARD_S_SUCCESS;
}

#ifndef FAKE_OMIT_GET_STATUS_CHANGE
FAKE_API LONG SCardGetStatusChange(SCARDCONTEXT, DWORD, SCARD_READERSTATE* states, DWORD count) {
    std::lock_guard<std::mutex> guard(gLock);
    for (DWORD i = 0; i < count; ++i) {
        SCARD_READERSTATE& state = states[i];
        if (std::strcmp(state.szReader, "\\\\?PNP?\\Notification") == 0) {
            if (gState.pnpMode == 0) {
                return SCARD_E_TIMEOUT;
            }
            const DWORD now = static_cast<DWORD>(gState.readers.size()) << 16;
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
        const CardSlot& slot = gState.cards[state.szReader];
        state.dwEventState = slot.eventState;
        state.cbAtr = std::min<DWORD>(slot.atr.size(), sizeof state.rgbAtr);
        std::copy_n(slot.atr.begin(), state.cbAtr, state.rgbAtr);
    }
    return SCARD_S_SUCCESS;
}
#endif

FAKE_API LONG SCardConnect(SCARDCONTEXT, LPCSTR, DWORD, DWORD, LPSCARDHANDLE card, LPDWORD active) {
    std::lock_guard<std::mutex> guard(gLock);
    *card = 7;
    *active = gState.activeProtocol;
    return SCARD_S_SUCCESS;
}

#ifndef FAKE_OMIT_RECONNECT
FAKE_API LONG SCardReconnect(SCARDHANDLE, DWORD, DWORD, DWORD, LPDWORD) {
    return SCARD_S_SUCCESS;
}
#endif

FAKE_API LONG SCardDisconnect(SCARDHANDLE, DWORD) {
    return SCARD_S_SUCCESS;
}

FAKE_API LONG SCardStatus(SCARDHANDLE, LPSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE, LPDWORD) {
    return SCARD_S_SUCCESS;
}

FAKE_API LONG SCardTransmit(SCARDHANDLE, const SCARD_IO_REQUEST*, LPCBYTE, DWORD, SCARD_IO_REQUEST*,
                            LPBYTE response, LPDWORD length) {
    std::lock_guard<std::mutex> guard(gLock);
    ++gState.transmitCount;
    if (gState.transmitResult != SCARD_S_SUCCESS) {
        return gState.transmitResult;
    }
    const DWORD n = std::min<DWORD>(*length, gState.answer.size());
    std::copy_n(gState.answer.begin(), n, response);
    *length = n;
    return SCARD_S_SUCCESS;
}

FAKE_API LONG SCardControl(SCARDHANDLE, DWORD, LPCVOID, DWORD, LPVOID, DWORD, LPDWORD) {
    return SCARD_E_UNSUPPORTED_FEATURE;
}

FAKE_API LONG SCardGetAttrib(SCARDHANDLE, DWORD, LPBYTE, LPDWORD) {
    return SCARD_E_UNSUPPORTED_FEATURE;
}
