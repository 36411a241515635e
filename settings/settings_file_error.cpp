#include "settings/settings_file_error.h"

#include <cerrno>

FileError describeFileError(std::string_view action, const std::filesystem::path& file,
                            std::error_code reason) {
    std::string message = "Cannot ";
    message += action;
    message += " ";
    message += file.string();
    message += ": ";
    message += reason.message();
    return FileError{message};
}

FileError describeFileErrno(std::string_view action, const std::filesystem::path& file) {
    return describeFileError(action, file, std::error_code(errno, std::generic_category()));
}
