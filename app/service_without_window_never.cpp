#include "app/service_without_window.h"

// A window program has no console to serve in: its service runs beside the
// window.
bool ServesWithoutWindow(const PlatformEnvironment&) {
    return false;
}
