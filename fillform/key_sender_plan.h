#pragma once

#include <string>
#include <string_view>

// How Fill Form chooses its key sender in a Linux desktop session.

// The ways Fill Form can press keys in another program there.
enum class KeySenderKind {
    X11,     // XTest on the X11 display (XWayland's in a Wayland session)
    Wlroots, // a virtual keyboard and the data-control clipboard of a wlroots compositor
    Portal,  // the desktop portal's RemoteDesktop keyboard, after the user's consent
};

// What the choice depends on, as found in this session.
struct SessionFacts {
    bool Wayland = false;          // $WAYLAND_DISPLAY is set
    bool WlrootsProtocols = false; // the compositor offers the virtual keyboard and data control
    bool PortalKeyboard = false;   // the desktop portal offers a keyboard
};

// "x11", "wlroots", "portal": the name that the setting KEYSENDER gives.
std::string KeySenderName(KeySenderKind kind);

// The sender Fill Form will use, and why, in words for the user.
struct KeySenderPlan {
    KeySenderKind Kind = KeySenderKind::X11;
    std::string Why;
};

// The setting KEYSENDER: a sender's name forces that sender; empty or
// "auto" chooses by the session: X11 outside Wayland; in a Wayland session
// the wlroots keyboard where the compositor offers it, else the portal's
// where the portal offers one, else X11 through XWayland.
KeySenderPlan PlanKeySender(std::string_view setting, const SessionFacts& facts);

// Looks at the environment and asks the compositor, and the portal where
// the compositor offers nothing of its own, what they offer.
SessionFacts ProbeSession();
