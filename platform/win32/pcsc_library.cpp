#include "platform/pcsc_library.h"

namespace platform {

const char* const kPcscLibraryName = "winscard.dll";
const char* const kPcscLibraryHint =
    "It is part of Windows, in the system folder: repair Windows' system files (sfc /scannow).";
// The service stops when the last reader is pulled out and starts with the
// next one.
const char* const kPcscServiceHint =
    "Plug a card reader in: Windows starts its Smart Card service (SCardSvr) with the first "
    "reader.";
const char* const kPcscAccessHint = "(the session's rights). Windows lets a program of this "
                                    "session use the Smart Card service only when the session "
                                    "may: ask the computer's administrator.";

} // namespace platform
