// Test main for tests on a headless GNOME: the session first, then the
// application object on its XWayland.
#include "tests/support/display_test_main.h"
#include "tests/support/gnome_session.h"

int main(int argc, char* argv[]) {
    return RunTestsOnDisplay<GnomeSession>(argc, argv,
                                           "GNOME tests: the headless GNOME session did not start");
}
