#pragma once

#include "fillform/key_sender.h"

// Keys through the XTest extension of the X11 display that the application
// shows its windows on. There is none when the application does not run on
// X11 (another Qt platform such as "offscreen" or "wayland"), when the
// display cannot be opened, when it lacks XTest, or when its keyboard map has
// no key for one of the keys Fill Form presses. In a Wayland session the
// display is XWayland's, whose keys reach X11 programs only.
KeySenderChoice CreateKeySender();

// Keys through the XTest extension of the X11 display named by $DISPLAY,
// whatever platform the application runs on (or none): the checks of the
// display alone.
KeySenderChoice CreateDisplayKeySender();
