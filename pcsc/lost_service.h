#pragma once

#include "pcsc/constants.h"

// Whether a result code of a call on a context says that the PC/SC service
// the context was made with is gone: stopped, or started again since. Only a
// new context, made once the service answers, reaches it again.
bool IsLostService(scard::Result code);
