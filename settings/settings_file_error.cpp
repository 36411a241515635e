/*
 * Builds the user's message for a failed file operation from the action, the path and the system's
 * reason, which stays available in the result as a code.
 */
#include "settings/settings_file_error.h"

#include <cerrno>

FileError DescribeFileError(std::string_view action, const std::filesystem::path& file,
                            std::error_code reason) {
    std::string message = "Cannot ";
    message += action;
    message += " ";
    message += file.string();
    message += ": ";
    message += reason.message();
    return FileError{message, reason};
}

FileError DescribeFileErrno(std::string_view action, const std::filesystem::path& file) {
    // errno must still be that of the failed call, so no other system call may come in between.
    return DescribeFileError(action, file, std::error_code(errno, std::generic_category()));
}
