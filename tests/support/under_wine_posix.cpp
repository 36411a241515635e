/*
 * Answers false for POSIX builds, where no Wine is involved.
 */
#include "tests/support/under_wine.h"

bool UnderWine() {
    return false;
}
