#pragma once

#include <string>
#include <vector>

// The real pcscd with the vsmartcard-vpcd readers, for integration tests.
namespace pcsc_service {

// The pool of readers a test runs on: KORAVEN_PCSC_POOL, 0 (the system's
// pcscd) unless set. Every further pool is a pcscd of its own with readers of
// the same names on ports of their own (scripts/start-pcscd.sh), so tests of
// two pools run side by side. Joining it (at the test program's start) points
// this process and every program it starts at its pcscd.
int Pool();

inline const std::string kReader0 = "Virtual PCD 00 00";
inline const std::string kReader1 = "Virtual PCD 00 01";
inline const int kPort0 = 35963 + 2 * Pool();
inline const int kPort1 = 35964 + 2 * Pool();

// The readers the service lists now (empty when it does not answer).
std::vector<std::string> ListReaders();
// Starts pcscd when it does not run and waits until it lists both vpcd
// readers; false (with the reason) when that cannot be had.
bool EnsureRunning(std::string& why);
// Stops pcscd and waits until it is gone.
void Stop();
// Waits until the service reports a card in the reader (or none), at most
// 10 s: a card played in or pulled out is seen by the service a moment later.
bool WaitForCard(const std::string& reader, bool present);

} // namespace pcsc_service
