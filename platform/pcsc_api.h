#pragma once

// The one place that names the system's PC/SC functions and types that carry
// text. Windows has two of each, the "A" ones in the local code page and the
// "W" ones in UTF-16, chosen by macros that depend on UNICODE, which Qt
// defines for the targets that link it and not for the others; pcsc-lite has
// one of each, in UTF-8. The program names none of those macros: it holds
// reader names in UTF-8 in its own record of a reader's state (the system's
// layout: 64-bit DWORDs and 33 ATR bytes on pcsc-lite, 32-bit DWORDs and 36
// bytes on Windows), and the binding (pcsc/raw.cpp) calls the functions named
// here, converting the text at the call.

#include <string>
#include <string_view>

#ifdef _WIN32

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <winscard.h>

namespace platform {

using PcscChar = wchar_t;
// The program's record: UTF-8 names. The system's: UTF-16 names.
using PcscReaderState = SCARD_READERSTATEA;
using PcscSystemReaderState = SCARD_READERSTATEW;
using PcscListReaders = decltype(::SCardListReadersW);
using PcscGetStatusChange = decltype(::SCardGetStatusChangeW);
using PcscConnect = decltype(::SCardConnectW);
// What the library adds to the names of the functions that take text.
inline constexpr const char* kPcscTextSuffix = "W";
// The headers the program was built with, for the diagnosis.
inline constexpr const char* kPcscHeaders = "Windows' winscard.h";

inline std::wstring PcscText(std::string_view utf8) {
    return Wide(utf8);
}
inline std::string Utf8OfPcscText(std::wstring_view text) {
    return Utf8(text);
}

} // namespace platform

#else

#include <PCSC/winscard.h>

namespace platform {

using PcscChar = char;
using PcscReaderState = SCARD_READERSTATE;
using PcscSystemReaderState = SCARD_READERSTATE;
using PcscListReaders = decltype(::SCardListReaders);
using PcscGetStatusChange = decltype(::SCardGetStatusChange);
using PcscConnect = decltype(::SCardConnect);
// pcsc-lite exports single names.
inline constexpr const char* kPcscTextSuffix = "";
inline constexpr const char* kPcscHeaders = "pcsc-lite " PCSCLITE_VERSION_NUMBER " headers";

inline std::string PcscText(std::string_view utf8) {
    return std::string(utf8);
}
inline std::string Utf8OfPcscText(std::string_view text) {
    return std::string(text);
}

} // namespace platform

#endif
