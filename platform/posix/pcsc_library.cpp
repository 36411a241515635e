#include "platform/pcsc_library.h"

namespace platform {

const char* const kPcscLibraryName = "libpcsclite.so.1";

} // namespace platform
