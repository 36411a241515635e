#pragma once

#include "tests/support/winscard_bridge/helper/contexts.h"

#include <PCSC/winscard.h>

#include <cstdint>
#include <vector>

// SCardGetStatusChange as Windows answers it. pcsc-lite 1.9.9 reports a change
// of the pseudo-reader "\\?PnP?\Notification" only against the readers there
// were when the call began, and leaves its event state's high word at 0;
// Windows compares the number of readers with the high word of the caller's
// current state and answers the number in the high word of the event state.
// `known` holds the caller's current state of each entry (Windows' 32 bits).
LONG StatusChange(Contexts& contexts, SCARDCONTEXT context, std::uint32_t timeoutMs,
                  std::vector<SCARD_READERSTATE>& states, const std::vector<std::uint32_t>& known);

bool IsPnpNotification(const char* readerName);
