/*
 * Turns Windows error numbers into std::error_code values, into words, and into answers to a few
 * common questions. LastSystemError captures the number in the system category, and the tests and
 * messages look at that category before they take a value as a Windows number.
 */
#include "platform/system_error.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {

namespace {

bool IsSystemError(const std::error_code& error, std::initializer_list<DWORD> codes) {
    // The same number means something else in another category, so the values are compared only
    // within this one.
    if (error.category() != std::system_category()) {
        return false;
    }
    for (const DWORD code : codes) {
        if (static_cast<DWORD>(error.value()) == code) {
            return true;
        }
    }
    return false;
}

} // namespace

// Must come right after the failed call, as a later one may overwrite the number.
std::error_code LastSystemError() {
    return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

std::string SystemErrorMessage(std::uint32_t code) {
    wchar_t* text = nullptr;
    // The system allocates the text, which is freed below. When it has no message, `text` stays
    // null and the result is empty. Ignoring inserts leaves marks such as %1 in place, as there
    // are no arguments to fill them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring_view message(text, text != nullptr ? length : 0);
    // "Access is denied.\r\n" becomes "Access is denied."
    while (!message.empty() &&
           (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
        message.remove_suffix(1);
    }
    std::string words = Utf8(message);
    LocalFree(text);
    return words;
}

std::string ErrorMessage(const std::error_code& error) {
    if (error.category() == std::system_category()) {
        if (std::string words = SystemErrorMessage(static_cast<std::uint32_t>(error.value()));
            !words.empty()) {
            return words;
        }
    }
    return error.message();
}

// The C runtime's numbers (std::filesystem's errors) are in the generic
// category, Windows' own in the system category.
bool IsAlreadyExists(const std::error_code& error) {
    return error == std::errc::file_exists ||
           IsSystemError(error, {ERROR_FILE_EXISTS, ERROR_ALREADY_EXISTS});
}

bool IsNotFound(const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory ||
           IsSystemError(error, {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND});
}

// LockFileEx reports the first for a locked range, CreateFileW the second when the sharing modes
// clash.
bool IsHeldElsewhere(const std::error_code& error) {
    return IsSystemError(error, {ERROR_LOCK_VIOLATION, ERROR_SHARING_VIOLATION});
}

} // namespace platform
