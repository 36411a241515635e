#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "settings/settings_file_error.h"

// Adds one record to "Data.txt" in the log folder, creating the log folder (one
// level: its parent, the data folder, must exist) and the file as needed.
// A file created for the default layout (log type 0, or any value but 1, the
// template layout) starts with kLogHeader. Every line ends with
// CR LF; the text is written as given (UTF-8, no byte-order mark).
//
// The record is added at the end of the file: the result is the file that
// reading all lines and saving them again with the record would give, but the
// records already there are never written again. A last line without a line
// end gets its CR LF first. When the record cannot be written completely, the
// file is cut back to its earlier length and the reason is returned.
FileOutcome writeLogFile(const std::filesystem::path& logFolder, std::string_view logLine,
                         int logStyle);

// The bytes of a new log file that holds this one record: the header first
// under the default layout, and every line with its CR LF.
std::string FirstLines(std::string_view logLine, int logStyle);
