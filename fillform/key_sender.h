#pragma once

// The keys that Fill Form presses, with their established virtual key codes
// (those that template documentation and other card programs name).
enum class VirtualKey : int {
    Tab = 9,
    Enter = 13,
    Control = 17,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    V = 86,
};

// Injects key events into the input of whatever window has the keyboard
// focus.
class KeySender {
public:
    virtual ~KeySender() = default;
    virtual void KeyDown(VirtualKey key) = 0;
    virtual void KeyUp(VirtualKey key) = 0;
};

// Key down followed at once by key up.
void PressKey(KeySender& keys, VirtualKey key);
