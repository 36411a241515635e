#pragma once

#include "fillform/key_sender.h"

#include <functional>

// Whether the desktop portal offers a keyboard through its RemoteDesktop
// interface (GNOME, KDE Plasma and other desktops whose portal has it).
bool PortalOffersKeyboard();

// Keys through the desktop portal's RemoteDesktop interface: the desktop
// asks the user once, in a dialog of its own, whether this program may
// press keys; the session lasts while the sender lives. `beforeConsent` is
// called just before that dialog appears. Portals of version 2 and later
// are asked to remember the permission for the rest of this run, so that
// entering Fill Form mode again asks no more. Pastes read the system
// clipboard, which XWayland passes on to native programs.
KeySenderChoice CreatePortalKeySender(const std::function<void()>& beforeConsent);
