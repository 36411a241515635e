#pragma once

#include "fillform/key_sender.h"

#include <cstdint>

// The Linux input (evdev) code of the key, as Wayland compositors and the
// desktop portal take keys: Tab 15, Enter 28, left Ctrl 29, V 47, the
// arrows 103, 105, 106, 108.
std::uint32_t EvdevCode(VirtualKey key);

// Left Shift: a key that types nothing into any window.
constexpr std::uint32_t kEvdevLeftShift = 42;

// A compositor may drop the first key of a keyboard that has just appeared,
// while it still sets the keyboard up: Left Shift goes first, and then this
// pause.
constexpr int kNewKeyboardSettleMs = 300;
