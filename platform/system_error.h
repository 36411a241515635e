#pragma once

#include <cstdint>
#include <string>
#include <system_error>

// The one shape of a system's error in the program: a std::error_code of
// std::system_category() holding the system's own number (errno, or Windows'
// GetLastError()).
namespace platform {

// The reason of the system call that failed last in this thread.
std::error_code LastSystemError();

// The system's own words for one of its error numbers, in UTF-8 and without a
// line end; empty when the system has none for it.
std::string SystemErrorMessage(std::uint32_t code);

// The words for an error: the system's own for one of its errors, otherwise
// the error's own message.
std::string ErrorMessage(const std::error_code& error);

// Whether the error says that the name is taken already.
bool IsAlreadyExists(const std::error_code& error);
// Whether the error says that the file, or a folder on its way, is not there.
bool IsNotFound(const std::error_code& error);
// Whether the error says that another program holds the lock.
bool IsHeldElsewhere(const std::error_code& error);

} // namespace platform
