#pragma once

#include <chrono>
#include <string>

// While another program holds a reader's card in a transaction, the PC/SC
// service makes every connection to it, and every transaction asked on one,
// wait without any time limit. The probe connects on a thread and a context
// of its own, so the caller waits at most `limit`. A probe still waiting
// when the limit passes is left to end on its own whenever the card is let
// go; it owns everything it uses, the library included.
//
// True when the card could be connected to within the limit, and also when
// the connection failed for another reason: that is for the caller's own
// connection to report.
bool CardFreeWithin(const std::string& libraryFile, const std::string& readerName,
                    std::chrono::milliseconds limit);
