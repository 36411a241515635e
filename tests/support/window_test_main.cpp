// Test main for window tests: a private X server with a window manager, then
// the application object.
#include "tests/support/display_test_main.h"
#include "tests/support/x_server.h"

int main(int argc, char* argv[]) {
    return RunTestsOnDisplay<XServer>(argc, argv, "window tests: Xvfb did not start");
}
