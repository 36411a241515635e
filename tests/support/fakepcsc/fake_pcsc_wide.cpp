// The stand-in's text functions as Windows' winscard.dll has them in UTF-16
// (the W functions, which the program calls there), each over one call of the
// stand-in's own in UTF-8, so that its log and its scripted failures stay
// call for call. Built into the stand-in on Windows only.

#include "platform/pcsc_api.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

extern "C" {

// The caller's length is in UTF-16 units; the stand-in's list takes at least
// as many bytes in UTF-8, which is the length a sizing call is told.
LONG WINAPI SCardListReadersW(SCARDCONTEXT context, LPCWSTR, LPWSTR readers, LPDWORD length) {
    if (readers == nullptr) {
        return SCardListReadersA(context, nullptr, nullptr, length);
    }
    std::string names(*length, '\0');
    DWORD size = *length;
    const LONG result = SCardListReadersA(context, nullptr, names.data(), &size);
    if (result != SCARD_S_SUCCESS) {
        return result;
    }
    const std::wstring wide = platform::PcscText(std::string_view(names.data(), size));
    std::copy(wide.begin(), wide.end(), readers);
    *length = static_cast<DWORD>(wide.size());
    return SCARD_S_SUCCESS;
}

#ifndef FAKE_OMIT_GET_STATUS_CHANGE
LONG WINAPI SCardGetStatusChangeW(SCARDCONTEXT context, DWORD timeout, LPSCARD_READERSTATEW states,
                                  DWORD count) {
    std::vector<std::string> names(count);
    std::vector<SCARD_READERSTATEA> narrow(count);
    for (DWORD i = 0; i < count; ++i) {
        names[i] = platform::Utf8OfPcscText(states[i].szReader);
        narrow[i].szReader = names[i].c_str();
        narrow[i].pvUserData = states[i].pvUserData;
        narrow[i].dwCurrentState = states[i].dwCurrentState;
        narrow[i].dwEventState = states[i].dwEventState;
    }
    const LONG result = SCardGetStatusChangeA(context, timeout, narrow.data(), count);
    for (DWORD i = 0; i < count; ++i) {
        states[i].dwEventState = narrow[i].dwEventState;
        states[i].cbAtr = narrow[i].cbAtr;
        std::memcpy(states[i].rgbAtr, narrow[i].rgbAtr, sizeof(states[i].rgbAtr));
    }
    return result;
}
#endif

LONG WINAPI SCardConnectW(SCARDCONTEXT context, LPCWSTR reader, DWORD shareMode, DWORD protocols,
                          LPSCARDHANDLE card, LPDWORD active) {
    return SCardConnectA(context, platform::Utf8OfPcscText(reader).c_str(), shareMode, protocols,
                         card, active);
}

// The stand-in's status names no reader: nothing to convert.
LONG WINAPI SCardStatusW(SCARDHANDLE card, LPWSTR, LPDWORD names, LPDWORD state, LPDWORD protocol,
                         LPBYTE atr, LPDWORD atrLength) {
    return SCardStatusA(card, nullptr, names, state, protocol, atr, atrLength);
}

} // extern "C"
