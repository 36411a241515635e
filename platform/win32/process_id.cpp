/*
 * Gives the number of the running process, widened from a DWORD.
 */
#include "platform/instance_lock.h"

#include <windows.h>

namespace platform {

std::int64_t CurrentProcessId() {
    return GetCurrentProcessId();
}

} // namespace platform
