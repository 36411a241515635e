/*
 * Words a failed file operation as one sentence for the user, and keeps the error code beside it
 * for callers that test the reason.
 */
#include "settings/settings_file_error.h"

#include "platform/system_error.h"
#include "platform/utf8_path.h"

FileError DescribeFileError(std::string_view action, const std::filesystem::path& file,
                            std::error_code reason) {
    std::string message = "Cannot ";
    message += action;
    message += " ";
    message += platform::Utf8Path(file);
    message += ": ";
    message += platform::ErrorMessage(reason);
    return FileError{message, reason};
}
