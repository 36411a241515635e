// Test main for tests on a headless GNOME: the session first, then the
// application object on its XWayland.
#include "tests/support/gnome_session.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    const bool listing = argc > 1 && std::strcmp(argv[1], "--gtest_list_tests") == 0;
    if (listing) {
        testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    GnomeSession session;
    if (!session.Running()) {
        std::fprintf(stderr, "GNOME tests: the headless GNOME session did not start\n");
        return 1;
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
