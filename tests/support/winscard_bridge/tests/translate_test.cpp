#include "tests/support/winscard_bridge/helper/translate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace translate;

namespace {

constexpr std::uint32_t WindowsCtlCode(std::uint32_t function) {
    return 0x00310000 | function << 2;
}

} // namespace

TEST(WinscardBridgeTranslation, ProtocolsTurnRawBetweenTheTwoNumbers) {
    struct Case {
        std::uint32_t Windows;
        std::uint32_t Lite;
    };
    for (const Case& c :
         std::vector<Case>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0x00010000, 4}, {0x00010001, 5}}) {
        EXPECT_EQ(ProtocolsToLite(c.Windows), c.Lite) << c.Windows;
        EXPECT_EQ(ProtocolsToWindows(c.Lite), c.Windows) << c.Lite;
    }
}

TEST(WinscardBridgeTranslation, CardStateFlagsBecomeWindowsNumber) {
    struct Case {
        std::uint64_t State;
        std::uint64_t Protocol;
        std::uint32_t Windows;
    };
    for (const Case& c : std::vector<Case>{
             {0x0001, 0, 0},  // unknown
             {0x0002, 0, 1},  // absent
             {0x0004, 0, 2},  // present
             {0x0014, 0, 4},  // present, powered
             {0x0034, 0, 5},  // negotiable, no protocol yet
             {0x0034, 1, 6},  // connected with T=0: specific on Windows
             {0x30034, 2, 6}, // pcsc-lite's event count in the high word
             {0x0074, 1, 6},  // specific
         }) {
        EXPECT_EQ(CardStateToWindows(c.State, c.Protocol), c.Windows) << std::hex << c.State;
    }
}

TEST(WinscardBridgeTranslation, WindowsControlCodesKeepTheirFunction) {
    EXPECT_EQ(ControlCodeToLite(WindowsCtlCode(2049)), 0x42000801u);
    EXPECT_EQ(ControlCodeToLite(WindowsCtlCode(3400)), 0x42000D48u);
    // Not of SCARD_CTL_CODE's form (another method; pcsc-lite's own): as it is.
    EXPECT_EQ(ControlCodeToLite(WindowsCtlCode(2049) | 1), WindowsCtlCode(2049) | 1);
    EXPECT_EQ(ControlCodeToLite(0x42330006), 0x42330006u);
    EXPECT_EQ(ControlCodeToWindows(0x42000D48), WindowsCtlCode(3400));
    EXPECT_TRUE(IsFeatureRequest(WindowsCtlCode(3400)));
    EXPECT_FALSE(IsFeatureRequest(WindowsCtlCode(3401)));
}

TEST(WinscardBridgeTranslation, FeatureCodesThatWindowsCanNumberAreRenumbered) {
    std::vector<std::uint8_t> answer{0x01, 4, 0x42, 0x00, 0x0D, 0x49,  // SCARD_CTL_CODE(3401)
                                     0x06, 4, 0x42, 0x33, 0x00, 0x06}; // beyond 12 bits: kept
    FeatureCodesToWindows(answer);
    const std::uint32_t windows = WindowsCtlCode(3401);
    EXPECT_EQ(answer, (std::vector<std::uint8_t>{0x01, 4, static_cast<std::uint8_t>(windows >> 24),
                                                 static_cast<std::uint8_t>(windows >> 16),
                                                 static_cast<std::uint8_t>(windows >> 8),
                                                 static_cast<std::uint8_t>(windows), 0x06, 4, 0x42,
                                                 0x33, 0x00, 0x06}));
}

TEST(WinscardBridgeTranslation, ResultsPassButPcscLitesUnsupportedFeature) {
    EXPECT_EQ(ResultToWindows(0), 0u);
    EXPECT_EQ(ResultToWindows(static_cast<long>(0x8010001D)), 0x8010001Du); // no service
    EXPECT_EQ(ResultToWindows(static_cast<long>(0x8010000A)), 0x8010000Au); // timeout
    EXPECT_EQ(ResultToWindows(static_cast<long>(0x8010001F)), 0x80100022u);
    EXPECT_EQ(ValidityToWindows(static_cast<long>(0x80100003)), 6u);
    EXPECT_EQ(ValidityToWindows(0), 0u);
}
