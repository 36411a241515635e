#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A headless sway (wlroots) for tests. Sway refuses to run as root, so it
// runs as an unprivileged user of its own, made for it, with a private
// runtime folder (mode 0700) that holds its sockets. This process, root,
// connects to it by the socket's full path.
class SwaySession {
public:
    SwaySession();
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    bool Running() const { return !WaylandSocket.empty(); }
    // The full path of the compositor's socket, for $WAYLAND_DISPLAY.
    const std::string& Socket() const { return WaylandSocket; }
    // The command run as sway's user, in its session, on Wayland.
    std::vector<std::string> AsUser(const std::vector<std::string>& command) const;
    // Waits until a window of that title runs natively on Wayland (an
    // xdg_shell window, not XWayland) and has the keyboard focus.
    bool NativeWindowFocused(const std::string& title) const;

private:
    std::string Runtime;
    std::string WaylandSocket;
    std::string IpcSocket;
    uid_t User = 0;
    gid_t Group = 0;
    pid_t SwayPid = -1;
};
