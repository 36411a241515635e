#pragma once

#include "tests/support/winscard_bridge/wire.h"

#include <cstdint>
#include <optional>

// The way to the Linux helper: one connection for each calling thread, so
// that a status change waiting on one thread leaves the others free (a
// cancellation from another thread among them), and one connection for the
// process that it keeps open for as long as it lives (the anchor). The helper
// is at KORAVEN_WINSCARD_BRIDGE (127.0.0.1:PORT).
namespace link {

// The calling thread's request and the helper's answer; none when the helper
// cannot be reached (not running, the variable unset) or went away.
std::optional<wire::Bytes> Exchange(const wire::Writer& request);

// Opens the anchor unless it is open and the helper still holds it; false
// when the helper cannot be reached.
bool EnsureAnchor();

// This process's number for the helper (its contexts are released together).
std::uint64_t Process();

// From DllMain.
void Attach();
void ThreadEnds();
void Detach();

} // namespace link
