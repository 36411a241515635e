/*
 * Reads the settings file whole and rewrites it whole. A write reads the current text again,
 * stores the entries in it and replaces the file, so that keys it was not given survive. Both
 * directions take a missing file as an empty text, which is how the first write comes to create
 * the file.
 */
#include "settings/settings_ini_file.h"

#include "platform/files.h"
#include "platform/system_error.h"
#include "platform/utf8_path.h"
#include "settings/whole_file.h"

namespace {

constexpr std::string_view kReadAction = "read the settings file";
constexpr std::string_view kWriteAction = "write the settings file";

// The file's bytes; a missing file has none. On failure, the system's reason.
struct FileText {
    std::string Bytes;
    std::error_code Error;
};

FileText ReadWholeFile(const std::filesystem::path& file) {
    FileText text;
    text.Error = platform::ReadWholeFile(platform::Utf8Path(file), text.Bytes);
    if (platform::IsNotFound(text.Error)) {
        text.Error.clear();
    }
    return text;
}

// A link is followed, so that the file it names is the one replaced.
std::filesystem::path FileBehindLinks(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_symlink(file, error)) {
        return file;
    }
    // Unlike canonical, this accepts a target that does not exist yet. When the link cannot be
    // resolved, its own path is used.
    const auto target = std::filesystem::weakly_canonical(file, error);
    return error ? file : target;
}

FileOutcome ReplaceFile(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code error;
    const std::filesystem::path folder = file.parent_path();
    // A bare name such as "koraven.INI" has no parent path, so there is no folder to make.
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, error);
    }
    if (error) {
        return DescribeFileError(kWriteAction, file, error);
    }
    return WriteWholeFile(file, bytes, kWriteAction);
}

} // namespace

Loaded<IniValues> ReadIniFile(const std::filesystem::path& file) {
    const FileText text = ReadWholeFile(file);
    if (text.Error) {
        return {IniValues(), DescribeFileError(kReadAction, file, text.Error)};
    }
    return {IniValues::Parse(text.Bytes), std::nullopt};
}

FileOutcome WriteIniFile(const std::filesystem::path& file, const std::vector<IniEntry>& entries) {
    // Resolved before the read, so that the text read and the file replaced belong to the same
    // path.
    const std::filesystem::path target = FileBehindLinks(file);
    const FileText current = ReadWholeFile(target);
    if (current.Error) {
        // Writing without the current keys would lose them.
        return DescribeFileError(kWriteAction, file, current.Error);
    }
    return ReplaceFile(target, StoreIniEntries(current.Bytes, entries));
}
