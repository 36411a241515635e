#include "platform/pcsc_library.h"

namespace platform {

const char* const kPcscLibraryName = "winscard.dll";

} // namespace platform
