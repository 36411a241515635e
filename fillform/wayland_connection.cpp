/*
 * Opens a private Wayland connection and collects the seat and the two manager objects from it.
 * The constructor asks for the registry, and the round trip in Open makes the compositor list its
 * interfaces, each of which reaches Offered through OnGlobal and is bound there if wanted. Later
 * events are dispatched by a socket notifier on the connection's descriptor, or by RoundTrip.
 */
#include "fillform/wayland_connection.h"

#include "fillform/protocols/data_control_protocol.h"
#include "fillform/protocols/virtual_keyboard_protocol.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <cstring>

namespace {

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    static_cast<WaylandConnection*>(data)->Offered(registry, name, interface, version);
}

// An interface that goes away mid-run (a seat unplugged) leaves its objects
// inert; nothing to do here.
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// Binds version 1 whatever newer version is offered, so only requests and events of version 1 may
// be used on these objects.
template <typename T> T* Bind(wl_registry* registry, unsigned name, const wl_interface* interface) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, 1));
}

} // namespace

std::shared_ptr<WaylandConnection> WaylandConnection::Open() {
    // A null name makes libwayland take the display from the environment.
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    std::shared_ptr<WaylandConnection> connection(new WaylandConnection(display));
    // The getters give null until this round trip has delivered the registry's list. If it fails,
    // the shared pointer destroys the connection and so closes the display.
    if (!connection->RoundTrip()) {
        return nullptr;
    }
    return connection;
}

WaylandConnection::WaylandConnection(wl_display* display) : Display(display) {
    Registry = wl_display_get_registry(Display);
    // The listener keeps this raw pointer as its data, so the object must stay at one address
    // while the connection lives.
    wl_registry_add_listener(Registry, &kRegistryListener, this);
    // Socket notifiers need Qt's event loop. Without an application object there is none, and
    // events are then dispatched by RoundTrip alone.
    if (QCoreApplication::instance() != nullptr) {
        Arrivals =
            std::make_unique<QSocketNotifier>(wl_display_get_fd(Display), QSocketNotifier::Read);
        QObject::connect(Arrivals.get(), &QSocketNotifier::activated,
                         [this] { DispatchArrived(); });
    }
}

WaylandConnection::~WaylandConnection() {
    // The notifier goes first, so that it never watches a closed descriptor; the protocol objects
    // follow, since destroying them still needs the display, which is disconnected last.
    Arrivals.reset();
    if (Clipboards != nullptr) {
        zwlr_data_control_manager_v1_destroy(Clipboards);
    }
    if (Keyboards != nullptr) {
        zwp_virtual_keyboard_manager_v1_destroy(Keyboards);
    }
    if (SeatObject != nullptr) {
        wl_seat_destroy(SeatObject);
    }
    wl_registry_destroy(Registry);
    wl_display_disconnect(Display);
}

// The first seat is the user's: a desktop session has one.
void WaylandConnection::Offered(wl_registry* registry, unsigned name, const char* interface,
                                unsigned) {
    // Later seats fail the null test and are ignored, which keeps the keyboard and clipboard on
    // one seat.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && SeatObject == nullptr) {
        SeatObject = Bind<wl_seat>(registry, name, &wl_seat_interface);
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        Keyboards = Bind<zwp_virtual_keyboard_manager_v1>(
            registry, name, &zwp_virtual_keyboard_manager_v1_interface);
    } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
        Clipboards = Bind<zwlr_data_control_manager_v1>(registry, name,
                                                        &zwlr_data_control_manager_v1_interface);
    }
}

// Requests only gather in a buffer on this side until they are flushed; unlike RoundTrip, this
// does not wait for the compositor to handle them.
void WaylandConnection::Flush() {
    wl_display_flush(Display);
}

bool WaylandConnection::RoundTrip() {
    // The call returns the number of events dispatched, so 0 is a success too, and -1 is the
    // failure.
    return wl_display_roundtrip(Display) >= 0;
}

// A broken connection (the compositor gone) stops being watched: its
// objects then take requests and send nothing.
void WaylandConnection::DispatchArrived() {
    if (wl_display_dispatch(Display) < 0) {
        // The descriptor of a broken connection stays readable, so a notifier left on would fire
        // again and again.
        Arrivals->setEnabled(false);
    }
}
