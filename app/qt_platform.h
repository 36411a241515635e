#pragma once

#include <optional>
#include <string>

// What the choice of Qt's window-system platform depends on.
struct PlatformEnvironment {
    bool WaylandDisplay = false; // $WAYLAND_DISPLAY is set: a Wayland session
    bool X11Display = false;     // $DISPLAY is set: XWayland (or X11) is there
    bool PlatformChosen = false; // $QT_QPA_PLATFORM is set, or `-platform` was given

    static PlatformEnvironment OfProcess(int argc, char* argv[]);
    // Neither an X11 nor a Wayland display: no window can be shown.
    bool HasNoDisplay() const { return !WaylandDisplay && !X11Display; }
};

// "xcb" in a Wayland session that offers XWayland, unless the user chose a
// platform: Fill Form presses keys through X11's XTest, which a program on
// Qt's Wayland platform cannot use. Nothing otherwise (Qt's own choice).
std::optional<std::string> PreferredQtPlatform(const PlatformEnvironment& environment);
