#pragma once

// The system's PC/SC library.
namespace platform {

// pcsc-lite's "libpcsclite.so.1", or Windows' "winscard.dll".
extern const char* const kPcscLibraryName;
// What the user does when the library cannot be loaded, and when its service
// does not answer, in this system's words (for the diagnosis).
extern const char* const kPcscLibraryHint;
extern const char* const kPcscServiceHint;
// Which policy refuses the service to this session, and what the user does
// then.
extern const char* const kPcscAccessHint;
// The names of its functions and types that carry text: platform/pcsc_api.h.

} // namespace platform
