#pragma once

#include "app/qt_platform.h"

// Whether `--service` serves without a window in this program. CMake builds
// one answer into each program: the Linux program serves without a window
// where there is no display (service_without_window_display.cpp); of the
// Windows programs, the console twin always does
// (service_without_window_console.cpp) and the window program never
// (service_without_window_never.cpp).
bool ServesWithoutWindow(const PlatformEnvironment& environment);
