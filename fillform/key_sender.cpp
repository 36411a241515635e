#include "fillform/key_sender.h"

void pressKey(KeySender& keys, VirtualKey key) {
    keys.keyDown(key);
    keys.keyUp(key);
}
