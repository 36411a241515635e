#pragma once

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

// The test main of tests that need a display of their own: the display
// (`Display`, which has Running()) first, then the application object on it.
// Listing the tests needs neither.
template <class Display> int RunTestsOnDisplay(int argc, char* argv[], const char* notStarted) {
    const bool listing = argc > 1 && std::strcmp(argv[1], "--gtest_list_tests") == 0;
    if (listing) {
        testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    Display display;
    if (!display.Running()) {
        std::fprintf(stderr, "%s\n", notStarted);
        return 1;
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
