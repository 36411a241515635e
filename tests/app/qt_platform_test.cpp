// Which window-system platform the program asks Qt for.

#include "app/qt_platform.h"

#include <gtest/gtest.h>

TEST(QtPlatform, AWaylandSessionWithXWaylandStartsOnX11UnlessTheUserChose) {
    const struct {
        bool wayland, x11, chosen;
        std::optional<std::string> expected;
    } cases[] = {
        {true, true, false, "xcb"},          // Wayland with XWayland
        {true, true, true, std::nullopt},    // the user's QT_QPA_PLATFORM or -platform wins
        {true, false, false, std::nullopt},  // no XWayland: Qt's Wayland platform
        {false, true, false, std::nullopt},  // an X11 session: Qt's choice is X11 anyway
        {false, false, false, std::nullopt}, // no display at all
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PreferredQtPlatform({c.wayland, c.x11, c.chosen}), c.expected)
            << c.wayland << c.x11 << c.chosen;
    }
}

TEST(QtPlatform, APlatformArgumentCountsAsTheUsersChoice) {
    char program[] = "koraven", option[] = "-platform", value[] = "wayland";
    char* argv[] = {program, option, value};
    EXPECT_TRUE(PlatformEnvironment::OfProcess(3, argv).PlatformChosen ||
                std::getenv("QT_QPA_PLATFORM") != nullptr);
    unsetenv("QT_QPA_PLATFORM");
    EXPECT_TRUE(PlatformEnvironment::OfProcess(3, argv).PlatformChosen);
    EXPECT_FALSE(PlatformEnvironment::OfProcess(1, argv).PlatformChosen);
}
