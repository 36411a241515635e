#pragma once

#include <string>
#include <sys/types.h>

// A headless GNOME for tests: a session bus of its own, mutter on it with a
// virtual monitor and XWayland, and the desktop portal (xdg-desktop-portal
// with its GNOME backend) and the accessibility services, which the bus
// starts on demand. While it lives, this process's environment points at it:
// DISPLAY and XAUTHORITY at mutter's XWayland, XDG_RUNTIME_DIR and
// WAYLAND_DISPLAY at mutter, DBUS_SESSION_BUS_ADDRESS at its bus. Made before the application
// object, so that Qt runs on its XWayland.
class GnomeSession {
public:
    GnomeSession();
    ~GnomeSession();
    GnomeSession(const GnomeSession&) = delete;
    GnomeSession& operator=(const GnomeSession&) = delete;

    bool Running() const { return !Display.empty(); }

private:
    std::string Runtime;
    std::string Display;
    pid_t BusPid = -1;
    pid_t MutterPid = -1;
};
