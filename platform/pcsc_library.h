#pragma once

// The system's PC/SC library.
namespace platform {

// pcsc-lite's "libpcsclite.so.1", or Windows' "winscard.dll".
extern const char* const kPcscLibraryName;
// The names of its functions and types that carry text: platform/pcsc_api.h.

} // namespace platform
