/*
 * Builds a key press from its two events, and the key sender choices that carry no clipboard of
 * their own.
 */
#include "fillform/key_sender.h"

#include <utility>

void PressKey(KeySender& keys, VirtualKey key) {
    keys.KeyDown(key);
    keys.KeyUp(key);
}

KeySenderChoice NoKeySender(const QString& reason) {
    return {nullptr, reason, nullptr};
}

KeySenderChoice KeysWithSystemClipboard(std::unique_ptr<KeySender> sender) {
    return {std::move(sender), QString(), nullptr};
}
