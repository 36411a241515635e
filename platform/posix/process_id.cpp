/*
 * Gives the number that getpid reports, widened to 64 bits.
 */
#include "platform/instance_lock.h"

#include <unistd.h>

namespace platform {

std::int64_t CurrentProcessId() {
    return ::getpid();
}

} // namespace platform
