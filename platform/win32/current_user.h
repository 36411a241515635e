#pragma once

#include <windows.h>

#include <vector>

namespace platform {

// The security identifier of the user a process runs as; empty when it
// cannot be read. Null for this process.
std::vector<unsigned char> UserOfProcess(HANDLE process);

// This program's user (read once).
PSID CurrentUser();

} // namespace platform
