#include "fillform/key_sender.h"

void PressKey(KeySender& keys, VirtualKey key) {
    keys.KeyDown(key);
    keys.KeyUp(key);
}
