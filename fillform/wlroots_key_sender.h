#pragma once

#include "fillform/key_sender.h"

#include <memory>

class WaylandConnection;

// Keys through a virtual keyboard (zwp_virtual_keyboard_v1) on the seat of a
// wlroots compositor such as sway; they reach the focused window whether it
// runs natively on Wayland or on XWayland. One keyboard serves every fill
// while the sender lives: a keyboard made anew for each field loses keys.
KeySenderChoice CreateWlrootsKeySender(const std::shared_ptr<WaylandConnection>& connection);
