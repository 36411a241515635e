/*
 * One display of either kind, X11 or Wayland, keeps the window.
 */
#include "app/service_without_window.h"

bool ServesWithoutWindow(const PlatformEnvironment& environment) {
    return environment.HasNoDisplay();
}
