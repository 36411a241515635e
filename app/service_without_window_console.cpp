#include "app/service_without_window.h"

// The console twin is started from a shell, which waits for it and shows
// what it prints.
bool ServesWithoutWindow(const PlatformEnvironment&) {
    return true;
}
