#pragma once

#include "pcsc/constants.h"

// Whether a result code says that the context it was used on is gone, so
// that only a new context can reach the service again.
bool IsLostContext(scard::Result code);
