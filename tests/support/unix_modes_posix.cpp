/*
 * Answers true, so tests of modes run on POSIX builds.
 */
#include "tests/support/unix_modes.h"

bool FilesHaveUnixModes() {
    return true;
}
