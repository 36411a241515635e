#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The log folder: the data folder with blanks removed at both ends, then
// "KORAVEN".
std::filesystem::path LogFolderFor(std::string_view dataFolder);

// The log file in a log folder: "Data.txt".
std::filesystem::path LogFileIn(const std::filesystem::path& logFolder);

// The photograph file: in the log folder, beside the log, the citizen number
// with ".jpg". Nothing when the number is not 13 digits, so that no card can
// steer where a file is written.
std::optional<std::filesystem::path> PhotoFileFor(std::string_view dataFolder,
                                                  std::string_view cid);

// The photograph file's name as the log writes it; the empty text when there
// is no photograph file for this number.
std::string PhotoFileText(std::string_view dataFolder, std::string_view cid);
