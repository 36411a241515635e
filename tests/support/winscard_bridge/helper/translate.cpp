/*
 * Turns single values between Windows' and pcsc-lite's numbering, with no state kept between
 * calls. Protocols and control codes go both ways; card states, results and feature lists go
 * towards Windows. The control code functions are the base of the feature ones: the list is
 * rewritten code by code through ControlCodeToWindows, and the request is recognised through
 * ControlCodeToLite.
 */
#include "tests/support/winscard_bridge/helper/translate.h"

#include <array>

namespace translate {
namespace {

constexpr std::uint32_t kWindowsRaw = 0x00010000;
constexpr std::uint32_t kLiteRaw = 0x0004;

constexpr std::uint32_t kWindowsCtlBase = 0x00310000;
constexpr std::uint32_t kWindowsCtlFunctionMask = 0xFFF; // 12 bits, shifted by 2
constexpr std::uint64_t kLiteCtlBase = 0x42000000;

// Clearing the 12 function bits must leave exactly the base, so a code with other access or method
// bits does not match.
bool IsWindowsCtlCode(std::uint32_t code) {
    return (code & ~(kWindowsCtlFunctionMask << 2)) == kWindowsCtlBase;
}

} // namespace

// 0x10003 becomes 0x7, and ProtocolsToWindows turns 0x7 back into 0x10003.
std::uint32_t ProtocolsToLite(std::uint32_t windows) {
    return (windows & ~kWindowsRaw) | ((windows & kWindowsRaw) != 0 ? kLiteRaw : 0);
}

std::uint32_t ProtocolsToWindows(std::uint64_t lite) {
    const auto value = static_cast<std::uint32_t>(lite);
    return (value & ~kLiteRaw) | ((value & kLiteRaw) != 0 ? kWindowsRaw : 0);
}

std::uint32_t CardStateToWindows(std::uint64_t liteState, std::uint64_t liteProtocol) {
    // pcsc-lite's flags in the order of Windows' numbers.
    constexpr std::array<std::uint64_t, 7> kFlags{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};
    constexpr std::uint32_t kNegotiable = 5;
    constexpr std::uint32_t kSpecific = 6;
    // From the highest flag down: 0x34 stops at 0x20, index 5, and gives 6 with a protocol or 5
    // without. Bits above 0x40 are not looked at.
    for (std::size_t i = kFlags.size(); i-- > 0;) {
        if ((liteState & kFlags[i]) != 0) {
            const auto state = static_cast<std::uint32_t>(i);
            return state == kNegotiable && liteProtocol != 0 ? kSpecific : state;
        }
    }
    return 0;
}

std::uint64_t ControlCodeToLite(std::uint32_t windows) {
    if (!IsWindowsCtlCode(windows)) {
        return windows;
    }
    // Function 3400: 0x00313520 becomes 0x42000D48.
    return kLiteCtlBase + ((windows >> 2) & kWindowsCtlFunctionMask);
}

std::uint32_t ControlCodeToWindows(std::uint64_t lite) {
    if (lite < kLiteCtlBase || lite > kLiteCtlBase + kWindowsCtlFunctionMask) {
        return static_cast<std::uint32_t>(lite);
    }
    return kWindowsCtlBase | static_cast<std::uint32_t>((lite - kLiteCtlBase) << 2);
}

void FeatureCodesToWindows(std::vector<std::uint8_t>& answer) {
    // Entries are six bytes long; a shorter rest at the end stays untouched, and an empty answer
    // is left as it is.
    for (std::size_t i = 0; i + 6 <= answer.size(); i += 6) {
        if (answer[i + 1] != 4) {
            return; // not the list of the PC/SC Part 10 answer
        }
        std::uint32_t code = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            code = code << 8 | answer[i + 2 + k];
        }
        // The bytes 42 00 0D 48 become 00 31 35 20, in the same order and length.
        code = ControlCodeToWindows(code);
        for (std::size_t k = 0; k < 4; ++k) {
            answer[i + 2 + k] = static_cast<std::uint8_t>(code >> (24 - 8 * k));
        }
    }
}

// Compared after translation, so pcsc-lite's own 0x42000D48, which passes unchanged, matches as
// well.
bool IsFeatureRequest(std::uint32_t windowsCode) {
    constexpr std::uint64_t kGetFeatureRequest = 3400;
    return ControlCodeToLite(windowsCode) == kLiteCtlBase + kGetFeatureRequest;
}

// The cast keeps the low 32 bits, where a `long` of 64 bits may carry a sign extension.
std::uint32_t ResultToWindows(long lite) {
    const auto value = static_cast<std::uint32_t>(lite);
    return value == 0x8010001F ? 0x80100022 : value;
}

std::uint32_t ValidityToWindows(long lite) {
    constexpr std::uint32_t kErrorInvalidHandle = 6;
    return ResultToWindows(lite) == 0x80100003 ? kErrorInvalidHandle : ResultToWindows(lite);
}

} // namespace translate
