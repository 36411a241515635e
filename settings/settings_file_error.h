#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

// A file operation that did not work, in words for the user: what was being
// done, the file's name and the system's reason.
struct FileError {
    explicit FileError(std::string message, std::error_code reason = {})
        : Message(std::move(message)), Reason(reason) {}

    std::string Message;
    // The system's reason, for a caller that names the failure its own way.
    std::error_code Reason;
};

// Nothing when the operation worked.
using FileOutcome = std::optional<FileError>;

// A value read from a file, with the error that made it fall back to its
// defaults, if any.
template <class T> struct Loaded {
    T Value;
    FileOutcome Error;
};

// "Cannot <action> <file>: <reason>", for example
// "Cannot write the settings file /opt/koraven.INI: Permission denied".
FileError DescribeFileError(std::string_view action, const std::filesystem::path& file,
                            std::error_code reason);
