/*
 * Presses keys on an X11 display through XTest. CreateKeySender first makes sure that Qt itself
 * runs on X11, then CreateDisplayKeySender opens a separate connection, checks for the extension
 * and looks up a key code for every key in kKeys before building the sender. A sender therefore
 * exists only when all its keys can be pressed, and a failure comes back as a choice carrying the
 * reason.
 */
#include "fillform/x11_key_sender.h"

#include <QGuiApplication>

#include <array>
#include <cstdlib>
#include <utility>

// After Qt: Xlib defines macros (None, Bool, KeyPress) that Qt's headers use
// as names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

struct KeyName {
    VirtualKey Key;
    KeySym Symbol;
    const char* Name;
};

// The order ties this table to KeyCodes: the code for row i is stored at index i, so V, the eighth
// row, has its code at index 7. A key that is to be sent needs a row here, and the array size must
// grow with it.
constexpr std::array<KeyName, 8> kKeys = {{
    {VirtualKey::Tab, XK_Tab, "Tab"},
    {VirtualKey::Enter, XK_Return, "Enter"},
    {VirtualKey::Control, XK_Control_L, "Ctrl"},
    {VirtualKey::Left, XK_Left, "Left"},
    {VirtualKey::Up, XK_Up, "Up"},
    {VirtualKey::Right, XK_Right, "Right"},
    {VirtualKey::Down, XK_Down, "Down"},
    {VirtualKey::V, XK_v, "V"},
}};

using KeyCodes = std::array<KeyCode, kKeys.size()>;

std::size_t IndexOf(VirtualKey key) {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (kKeys[i].Key == key) {
            return i;
        }
    }
    return 0;
}

class X11KeySender : public KeySender {
public:
    // Takes over the open display, which the destructor closes; copying is deleted because two
    // senders would close the same one.
    X11KeySender(Display* display, const KeyCodes& codes) : Connection(display), Codes(codes) {}
    ~X11KeySender() override { XCloseDisplay(Connection); }
    X11KeySender(const X11KeySender&) = delete;
    X11KeySender& operator=(const X11KeySender&) = delete;

    void KeyDown(VirtualKey key) override { Send(key, True); }
    void KeyUp(VirtualKey key) override { Send(key, False); }

private:
    // XSync: the event is in the server's input before playback goes on, so
    // keys and clipboard changes stay in their order.
    void Send(VirtualKey key, Bool down) {
        // CurrentTime is 0, which XTest reads as no delay before the event.
        XTestFakeKeyEvent(Connection, Codes[IndexOf(key)], down, CurrentTime);
        XSync(Connection, False);
    }

    Display* Connection;
    KeyCodes Codes;
};

QString PlatformName() {
    // Asking for the instance first lets this work in a program without a Qt application; the
    // empty name then shows as "none" in the message.
    return QGuiApplication::instance() != nullptr ? QGuiApplication::platformName() : QString();
}

} // namespace

KeySenderChoice CreateKeySender() {
    const QString platform = PlatformName();
    if (platform != QStringLiteral("xcb")) {
        return NoKeySender(QStringLiteral("Fill Form types into other programs through an X11 "
                                          "display; this program runs on the \"%1\" platform.")
                               .arg(platform.isEmpty() ? QStringLiteral("none") : platform));
    }
    return CreateDisplayKeySender();
}

KeySenderChoice CreateDisplayKeySender() {
    // A null name makes Xlib use $DISPLAY. The connection is this sender's own, apart from Qt's,
    // so closing it leaves the windows alone.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return NoKeySender(QStringLiteral("Fill Form cannot open the X11 display \"%1\".")
                               .arg(QString::fromLocal8Bit(std::getenv("DISPLAY"))));
    }
    int event = 0, error = 0, major = 0, minor = 0;
    // The four numbers are filled in because the call demands somewhere to put them; only its yes
    // or no decides.
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        return NoKeySender(QStringLiteral("The X11 display lacks the XTest extension, which Fill "
                                          "Form needs to press keys."));
    }
    KeyCodes codes{};
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        // Codes depend on the keyboard map, so they are asked of the server rather than fixed
        // here. They are looked up once, and a map changed later is not followed.
        codes[i] = XKeysymToKeycode(display, kKeys[i].Symbol);
        // Zero is Xlib's answer for a symbol that no key carries. The display has no owner yet, so
        // each early return from here must close it.
        if (codes[i] == 0) {
            XCloseDisplay(display);
            return NoKeySender(QStringLiteral("The keyboard map of the X11 display has no %1 key.")
                                   .arg(QString::fromLatin1(kKeys[i].Name)));
        }
    }
    return KeysWithSystemClipboard(std::make_unique<X11KeySender>(display, codes));
}
