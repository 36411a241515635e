#include "output/log_paths.h"

#include "card/citizen_number.h"
#include "card/text_tools.h"
#include "platform/utf8_path.h"

namespace {

constexpr std::string_view kLogFolderName = "KORAVEN";

} // namespace

std::filesystem::path LogFolderFor(std::string_view dataFolder) {
    return platform::PathOfUtf8(TrimText(dataFolder)) / kLogFolderName;
}

std::filesystem::path LogFileIn(const std::filesystem::path& logFolder) {
    return logFolder / "Data.txt";
}

std::optional<std::filesystem::path> PhotoFileFor(std::string_view dataFolder,
                                                  std::string_view cid) {
    if (!IsSafeCitizenNumber(cid)) {
        return std::nullopt;
    }
    return LogFolderFor(dataFolder) / (std::string(cid) + ".jpg");
}

std::string PhotoFileText(std::string_view dataFolder, std::string_view cid) {
    const auto file = PhotoFileFor(dataFolder, cid);
    return file ? platform::Utf8Path(*file) : std::string();
}
