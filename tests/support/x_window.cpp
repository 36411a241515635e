/*
 * Asks the X server directly for the properties of a window, past Qt's own idea of them. Both
 * functions open a connection of their own to the server named by DISPLAY, read through Property,
 * and close it on return. Without a connection they give an empty title or false.
 */
#include "tests/support/x_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The items of a window property, as bytes (format 8) or as 32-bit values
// (format 32, which Xlib hands over as longs).
template <class Item>
std::vector<Item> Property(Display* display, Window window, const char* name, Atom type) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    // The length 65536 counts 32-bit units, so up to 262144 bytes are read. An unset property
    // leaves data null, and one of another type gives a count of 0; both end as an empty vector.
    if (XGetWindowProperty(display, window, property, 0, 65536, False, type, &actualType,
                           &actualFormat, &count, &remaining, &data) != Success ||
        data == nullptr) {
        return {};
    }
    const auto* items = reinterpret_cast<const Item*>(data);
    // The count is in items, not bytes. They are copied because Xlib's buffer is freed next.
    std::vector<Item> result(items, items + count);
    XFree(data);
    return result;
}

} // namespace

std::string XWindowTitle(const QWidget& window) {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        return {};
    }
    const Atom utf8 = XInternAtom(display.get(), "UTF8_STRING", False);
    const auto bytes =
        Property<char>(display.get(), static_cast<Window>(window.winId()), "_NET_WM_NAME", utf8);
    return std::string(bytes.begin(), bytes.end());
}

bool XWindowInTaskBar(const QWidget& window) {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        return false;
    }
    // A long, to compare with the format 32 items as Xlib delivers them.
    const auto id = static_cast<long>(window.winId());
    const auto clients = Property<long>(display.get(), DefaultRootWindow(display.get()),
                                        "_NET_CLIENT_LIST", XA_WINDOW);
    const auto states =
        Property<long>(display.get(), static_cast<Window>(id), "_NET_WM_STATE", XA_ATOM);
    const auto skip =
        static_cast<long>(XInternAtom(display.get(), "_NET_WM_STATE_SKIP_TASKBAR", False));
    // A window without _NET_WM_STATE has no states, so being in the client list is enough.
    return std::ranges::find(clients, id) != clients.end() &&
           std::ranges::find(states, skip) == states.end();
}
