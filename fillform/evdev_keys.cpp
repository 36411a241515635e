/*
 * Translates playback keys into evdev codes with a plain switch.
 */
#include "fillform/evdev_keys.h"

std::uint32_t EvdevCode(VirtualKey key) {
    switch (key) {
    case VirtualKey::Tab:
        return 15;
    case VirtualKey::Enter:
        return 28;
    case VirtualKey::Control:
        return 29;
    case VirtualKey::Left:
        return 105;
    case VirtualKey::Up:
        return 103;
    case VirtualKey::Right:
        return 106;
    case VirtualKey::Down:
        return 108;
    case VirtualKey::V:
        return 47;
    }
    // Reached only by a value outside the enumeration, which then presses a key that types
    // nothing.
    return kEvdevLeftShift;
}
