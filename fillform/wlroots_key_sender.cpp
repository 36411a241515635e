#include "fillform/wlroots_key_sender.h"

#include "fillform/evdev_keys.h"
#include "fillform/event_loop_wait.h"
#include "fillform/protocols/virtual_keyboard_protocol.h"
#include "fillform/wayland_connection.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

namespace {

// The keymap that the keyboard's keys are read by. The keys Fill Form
// presses stand on the same places in every layout, so the US layout
// serves whatever layout the user types with.
struct Keymap {
    std::string Text;
    std::uint32_t ControlMask = 0;
};

Keymap UsKeymap() {
    Keymap result;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (context == nullptr) {
        return result;
    }
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    if (xkb_keymap* keymap =
            xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)) {
        if (char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1)) {
            result.Text = text;
            std::free(text);
        }
        const xkb_mod_index_t control = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CTRL);
        result.ControlMask = control == XKB_MOD_INVALID ? 0 : 1U << control;
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    return result;
}

// The keymap travels as a file that the compositor maps, its text with the
// closing zero.
bool HandKeymap(zwp_virtual_keyboard_v1* keyboard, const std::string& text) {
    const int fd = memfd_create("koraven-keymap", MFD_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written =
        write(fd, text.c_str(), text.size() + 1) == static_cast<ssize_t>(text.size() + 1);
    if (written) {
        zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<std::uint32_t>(text.size() + 1));
    }
    close(fd); // the request holds a copy of the descriptor
    return written;
}

class WlrootsKeySender : public KeySender {
public:
    WlrootsKeySender(std::shared_ptr<WaylandConnection> connection,
                     zwp_virtual_keyboard_v1* keyboard, std::uint32_t controlMask)
        : Connection(std::move(connection)), Keyboard(keyboard), ControlMask(controlMask) {}
    ~WlrootsKeySender() override {
        zwp_virtual_keyboard_v1_destroy(Keyboard);
        Connection->Flush();
    }
    WlrootsKeySender(const WlrootsKeySender&) = delete;
    WlrootsKeySender& operator=(const WlrootsKeySender&) = delete;

    void KeyDown(VirtualKey key) override { Send(key, WL_KEYBOARD_KEY_STATE_PRESSED); }
    void KeyUp(VirtualKey key) override { Send(key, WL_KEYBOARD_KEY_STATE_RELEASED); }

    // Shift down and up: the key that a new keyboard may lose.
    void Settle() {
        SendCode(kEvdevLeftShift, WL_KEYBOARD_KEY_STATE_PRESSED);
        SendCode(kEvdevLeftShift, WL_KEYBOARD_KEY_STATE_RELEASED);
        WaitServingEvents(kNewKeyboardSettleMs);
    }

private:
    // The modifier state goes with Ctrl, so that the target sees Ctrl+V
    // whether the compositor derives it from the keys or takes it as told.
    void Send(VirtualKey key, wl_keyboard_key_state state) {
        SendCode(EvdevCode(key), state);
        if (key == VirtualKey::Control) {
            const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
            zwp_virtual_keyboard_v1_modifiers(Keyboard, down ? ControlMask : 0, 0, 0, 0);
        }
        Connection->RoundTrip();
    }

    void SendCode(std::uint32_t code, wl_keyboard_key_state state) {
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        zwp_virtual_keyboard_v1_key(Keyboard, static_cast<std::uint32_t>(now.count()), code, state);
    }

    std::shared_ptr<WaylandConnection> Connection;
    zwp_virtual_keyboard_v1* Keyboard;
    std::uint32_t ControlMask;
};

} // namespace

KeySenderChoice CreateWlrootsKeySender(const std::shared_ptr<WaylandConnection>& connection) {
    if (connection->KeyboardManager() == nullptr || connection->Seat() == nullptr) {
        return NoKeySender(QStringLiteral("The Wayland compositor offers no virtual keyboard "
                                          "(zwp_virtual_keyboard_v1) on a seat."));
    }
    const Keymap keymap = UsKeymap();
    if (keymap.Text.empty()) {
        return NoKeySender(QStringLiteral("No keyboard map could be made for the virtual keyboard "
                                          "(libxkbcommon with xkb-data)."));
    }
    zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
        connection->KeyboardManager(), connection->Seat());
    if (!HandKeymap(keyboard, keymap.Text) || !connection->RoundTrip()) {
        zwp_virtual_keyboard_v1_destroy(keyboard);
        return NoKeySender(QStringLiteral("The Wayland compositor did not take the virtual "
                                          "keyboard."));
    }
    auto sender = std::make_unique<WlrootsKeySender>(connection, keyboard, keymap.ControlMask);
    sender->Settle();
    return KeysWithSystemClipboard(std::move(sender));
}
