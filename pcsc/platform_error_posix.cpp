#include "pcsc/errortext.h"

#include <cstring>

std::string PlatformErrorMessage(std::uint32_t code) {
    // strerrordesc_np, unlike strerror, tells an unknown number apart: it
    // gives null instead of "Unknown error N".
    if (code > 0x7FFFFFFFu) {
        return {};
    }
    const char* text = strerrordesc_np(static_cast<int>(code));
    return text != nullptr ? text : std::string();
}
