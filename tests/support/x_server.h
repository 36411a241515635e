#pragma once

#include <string>
#include <sys/types.h>

// A private X server (Xvfb) with a window manager (icewm), for tests that need
// real windows: activation, a system tray, focus, the clipboard. DISPLAY
// points at it while the object lives.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Running() const { return ServerPid > 0; }
    const std::string& Display() const { return DisplayName; }

private:
    pid_t ServerPid = -1;
    pid_t ManagerPid = -1;
    std::string DisplayName;
};
