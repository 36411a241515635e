#pragma once

#include "fillform/playback_clipboard.h"

#include <QString>

#include <functional>
#include <memory>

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
    // Calls `tell` with the reason, in words for the user, once the sender
    // can press no more keys (the desktop ended its permission). Senders
    // that cannot lose it never call it.
    virtual void WhenLost(std::function<void(const QString& reason)> tell) { (void)tell; }
};

// Key down followed at once by key up.
void PressKey(KeySender& keys, VirtualKey key);

// The key sender of this session, or why there is none.
struct KeySenderChoice {
    std::unique_ptr<KeySender> Sender; // null when keys cannot be sent
    QString Reason;                    // why, in words for the user; empty with a sender
    // The clipboard that the sender's pastes read; null for the system
    // clipboard.
    std::unique_ptr<PlaybackClipboard> Clipboard;
};

// No sender, for the reason given.
KeySenderChoice NoKeySender(const QString& reason);
// A sender that pastes from the system clipboard.
KeySenderChoice KeysWithSystemClipboard(std::unique_ptr<KeySender> sender);
