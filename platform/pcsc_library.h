#pragma once

// The system's PC/SC library.
namespace platform {

// pcsc-lite's "libpcsclite.so.1", or Windows' "winscard.dll".
extern const char* const kPcscLibraryName;
// What the library adds to the names of its functions that take text: ""
// for pcsc-lite, which exports single names, "A" on Windows.
extern const char* const kPcscTextSuffix;

} // namespace platform
