#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::error_code LastSystemError() {
    return std::error_code(errno, std::system_category());
}

std::string SystemErrorMessage(std::uint32_t code) {
    // strerrordesc_np, unlike strerror, tells an unknown number apart: it
    // gives null instead of "Unknown error N".
    if (code > 0x7FFFFFFFu) {
        return {};
    }
    const char* text = strerrordesc_np(static_cast<int>(code));
    return text != nullptr ? text : std::string();
}

std::string ErrorMessage(const std::error_code& error) {
    return error.message();
}

bool IsAlreadyExists(const std::error_code& error) {
    return error.value() == EEXIST;
}

bool IsNotFound(const std::error_code& error) {
    return error.value() == ENOENT;
}

bool IsHeldElsewhere(const std::error_code& error) {
    return error.value() == EWOULDBLOCK;
}

} // namespace platform
