/*
 * Waits for a window with a given title to become visible, by listening to X events on a
 * connection of its own. The constructor subscribes to changes among the root's children,
 * WaitForMapped adds a subscription to each new window it hears of, and Matches compares titles.
 * Without a display the object stays usable, and waiting returns -1 at once.
 */
#include "bench/window_watch.h"

#include "bench/vcard_trace.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace {

std::string Property(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) != Success ||
        data == nullptr) {
        return {};
    }
    // The count is in items of `format` bits, hence the conversion to bytes; for a text property
    // of format 8 it is the byte count itself.
    std::string text(reinterpret_cast<char*>(data), count * static_cast<unsigned>(format) / 8);
    XFree(data);
    return text;
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0; // windows may be gone before they are looked at
}

} // namespace

WindowWatch::WindowWatch() : Display(XOpenDisplay(nullptr)) {
    if (Display != nullptr) {
        // Xlib's default handler ends the process on an error such as a request for a window
        // already destroyed. The replacement applies to the whole process, not just this
        // connection.
        XSetErrorHandler(IgnoreErrors);
        XSelectInput(Display, DefaultRootWindow(Display), SubstructureNotifyMask);
        // Waits until the server has handled the subscription, so that a window created after the
        // constructor returns is reported.
        XSync(Display, False);
    }
}

WindowWatch::~WindowWatch() {
    if (Display != nullptr) {
        XCloseDisplay(Display);
    }
}

bool WindowWatch::Matches(unsigned long window, const std::string& title) {
    // The title's ASCII part reads the same in every encoding of WM_NAME.
    const Atom netName = XInternAtom(Display, "_NET_WM_NAME", False);
    return Property(Display, window, netName).find(title) != std::string::npos ||
           Property(Display, window, XA_WM_NAME).find(title) != std::string::npos;
}

long long WindowWatch::WaitForMapped(const std::string& title, int timeoutMs) {
    if (Display == nullptr) {
        return -1;
    }
    const long long deadline = MonotonicMicros() + timeoutMs * 1000LL;
    pollfd fd{ConnectionNumber(Display), POLLIN, 0};
    while (MonotonicMicros() < deadline) {
        while (XPending(Display) > 0) {
            XEvent event;
            XNextEvent(Display, &event);
            if (event.type == CreateNotify) {
                // A client window starts as a child of the root; its own map
                // (inside the manager's frame) is only seen on the window.
                const Window window = event.xcreatewindow.window;
                // Subscribe first, then look at the state: a window mapped before the subscription
                // is caught by the attributes, one mapped after it sends MapNotify. In the
                // opposite order a map between the two steps would go unseen.
                XSelectInput(Display, window, StructureNotifyMask);
                XWindowAttributes attributes;
                if (XGetWindowAttributes(Display, window, &attributes) != 0 &&
                    attributes.map_state == IsViewable && Matches(window, title)) {
                    return MonotonicMicros();
                }
            } else if (event.type == MapNotify && Matches(event.xmap.window, title)) {
                return MonotonicMicros();
            }
        }
        // The event queue is empty here. Sleeping at most 50 ms lets the loop check the deadline
        // again even when no event arrives.
        poll(&fd, 1, 50);
    }
    return -1;
}
