/*
 * Leaves the console as it is and asks isatty about standard error.
 */
#include "platform/console.h"

#include <unistd.h>

namespace platform {

void UseStartingConsole() {}

bool ErrorOutputIsTerminal() {
    return ::isatty(STDERR_FILENO) != 0;
}

} // namespace platform
