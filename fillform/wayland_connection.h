#pragma once

#include <memory>

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_data_control_manager_v1;
struct zwp_virtual_keyboard_manager_v1;

// This program's own connection to the Wayland compositor named by
// $WAYLAND_DISPLAY, beside Qt's (which may be XWayland's X11 display): the
// seat and the wlroots interfaces for keys and the clipboard. Its events are
// dispatched from Qt's event loop, so that another program's paste is
// served while playback waits.
class WaylandConnection {
public:
    // Null when no compositor answers.
    static std::shared_ptr<WaylandConnection> Open();
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_seat* Seat() const { return SeatObject; }
    // Null when the compositor does not offer them.
    zwp_virtual_keyboard_manager_v1* KeyboardManager() const { return Keyboards; }
    zwlr_data_control_manager_v1* ClipboardManager() const { return Clipboards; }

    // Hands the requests made so far to the compositor.
    void Flush();
    // Waits until the compositor has handled every request made so far;
    // false when the connection is broken.
    bool RoundTrip();

    // The registry's callbacks.
    void Offered(wl_registry* registry, unsigned name, const char* interface, unsigned version);

private:
    explicit WaylandConnection(wl_display* display);
    void DispatchArrived();

    wl_display* Display;
    wl_registry* Registry = nullptr;
    wl_seat* SeatObject = nullptr;
    zwp_virtual_keyboard_manager_v1* Keyboards = nullptr;
    zwlr_data_control_manager_v1* Clipboards = nullptr;
    std::unique_ptr<QSocketNotifier> Arrivals;
};
