// A stand-in PC/SC library with pcsc-lite's export names. Everything
// succeeds; transmissions return whatever the test set.

#include "fake_pcsc.h"

#include <winscard.h>

#include <algorithm>
#include <cstring>
#include <vector>

#define FAKE_API extern "C" __attribute__((visibility("default")))

namespace {
std::vector<unsigned char> gAnswer;
long gTransmitResult = SCARD_S_SUCCESS;
unsigned long gActiveProtocol = SCARD_PROTOCOL_T0;
int gTransmitCount = 0;
} // namespace

FAKE_API void FakePcsc_SetTransmitAnswer(const unsigned char* bytes, unsigned long length,
                                         long result) {
    gAnswer.assign(bytes, bytes + length);
    gTransmitResult = result;
}

FAKE_API void FakePcsc_SetActiveProtocol(unsigned long protocol) {
    gActiveProtocol = protocol;
}

FAKE_API int FakePcsc_TransmitCount() {
    return gTransmitCount;
}

FAKE_API void FakePcsc_Reset() {
    gAnswer.clear();
    gTransmitResult = SCARD_S_SUCCESS;
    gActiveProtocol = SCARD_PROTOCOL_T0;
    gTransmitCount = 0;
}

FAKE_API LONG SCardEstablishContext(DWORD, LPCVOID, LPCVOID, LPSCARDCONTEXT context) {
    *context = 1;
    return SCARD_S_SUCCESS;
}

FAKE_API LONG SCardReleaseContext(SCARDCONTEXT) {
    return SCARD_S_SUCCESS;
}

FAKE_API LONG SCardCancel(SCARDCONTEXT) {
    return SCARD_S_SUCCESS;
}

FAKE_API LONG SCardListReaders(SCARDCONTEXT, LPCSTR, LPSTR readers, LPDWORD length) {
    static const char kNames[] = "Fake Reader 0\0";
    if (readers != nullptr) {
        std::memcpy(readers, kNames, sizeof kNames);
    }
    *length = sizeof kNames;
    return SCARD_S_SUCCESS;
}

#ifndef FAKE_OMIT_GET_STATUS_CHANGE
FAKE_API LONG SCardGetStatusChange(SCARDCONTEXT, DWORD, SCARD_READERSTATE* states, DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        states[i].dwEventState = SCARD_STATE_EMPTY;
        states[i].cbAtr = 0;
    }
    return SCARD_S_SUCCESS;
}
#endif

FAKE_API LONG SCardConnect(SCARDCONTEXT, LPCSTR, DWORD, DWORD, LPSCARDHANDLE card, LPDWORD active) {
    *card = 7;
    *active = gActiveProtocol;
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
    ++gTransmitCount;
    if (gTransmitResult != SCARD_S_SUCCESS) {
        return gTransmitResult;
    }
    const DWORD n = std::min<DWORD>(*length, gAnswer.size());
    std::copy_n(gAnswer.begin(), n, response);
    *length = n;
    return SCARD_S_SUCCESS;
}

FAKE_API LONG SCardControl(SCARDHANDLE, DWORD, LPCVOID, DWORD, LPVOID, DWORD, LPDWORD) {
    return SCARD_E_UNSUPPORTED_FEATURE;
}

FAKE_API LONG SCardGetAttrib(SCARDHANDLE, DWORD, LPBYTE, LPDWORD) {
    return SCARD_E_UNSUPPORTED_FEATURE;
}
