#pragma once

// The values that Windows' PC/SC and pcsc-lite number differently. The wire
// carries Windows' numbers; the helper turns them into pcsc-lite's for its
// calls and pcsc-lite's answers back into Windows'.

#include <cstdint>
#include <vector>

namespace translate {

// SCARD_PROTOCOL_RAW is 0x10000 on Windows and 4 in pcsc-lite; T=0 and T=1
// are the same bits. Other bits pass as they are.
std::uint32_t ProtocolsToLite(std::uint32_t windows);
std::uint32_t ProtocolsToWindows(std::uint64_t lite);

// SCardStatus's card state: pcsc-lite answers bit flags (SCARD_UNKNOWN 0x1,
// SCARD_ABSENT 0x2 ... SCARD_SPECIFIC 0x40; its high word counts card events),
// Windows one number (SCARD_UNKNOWN 0 ... SCARD_SPECIFIC 6): the highest flag
// set gives it. pcsc-lite leaves a card it has connected with a protocol
// "negotiable", where Windows says "specific".
std::uint32_t CardStateToWindows(std::uint64_t liteState, std::uint64_t liteProtocol);

// Windows' SCARD_CTL_CODE(f) is 0x00310000 | f << 2 (device type 0x31,
// buffered, any access); pcsc-lite's is 0x42000000 + f. A Windows code of that
// form is sent as pcsc-lite's with the same function, so that the reader's
// driver sees the request it knows; any other code passes as it is.
std::uint64_t ControlCodeToLite(std::uint32_t windows);
std::uint32_t ControlCodeToWindows(std::uint64_t lite);
// The answer to CM_IOCTL_GET_FEATURE_REQUEST (function 3400): a list of
// (tag, length 4, big-endian control code) whose codes become Windows' codes.
void FeatureCodesToWindows(std::vector<std::uint8_t>& answer);
bool IsFeatureRequest(std::uint32_t windowsCode);

// pcsc-lite names 0x8010001F both SCARD_E_UNEXPECTED and, as it answers for a
// request that the reader or the card does not support,
// SCARD_E_UNSUPPORTED_FEATURE, which on Windows is 0x80100022. Every other
// result is the same 32-bit value on both.
std::uint32_t ResultToWindows(long lite);
// SCardIsValidContext answers an unknown context with ERROR_INVALID_HANDLE (6)
// on Windows, with SCARD_E_INVALID_HANDLE in pcsc-lite.
std::uint32_t ValidityToWindows(long lite);

} // namespace translate
