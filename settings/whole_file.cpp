/*
 * Puts the platform's file calls behind FileOutcome. The platform reports with an error code; a
 * set code becomes a message through DescribeFileError, and a clear one becomes an empty outcome,
 * which means success.
 */
#include "settings/whole_file.h"

#include "platform/private_files.h"
#include "platform/replace_file.h"
#include "platform/utf8_path.h"

FileOutcome WriteWholeFile(const std::filesystem::path& file, std::string_view bytes,
                           std::string_view action) {
    if (const std::error_code error = platform::ReplaceFileWhole(platform::Utf8Path(file), bytes)) {
        return DescribeFileError(action, file, error);
    }
    return std::nullopt;
}

FileOutcome CreatePrivateFolder(const std::filesystem::path& folder) {
    if (const std::error_code error = platform::CreatePrivateFolder(platform::Utf8Path(folder))) {
        return DescribeFileError("create the folder", folder, error);
    }
    return std::nullopt;
}
