/*
 * Keeps one photo under one fixed path, so a new photo takes the place of the last; the folder is
 * made ready before the file is written.
 */
#include "reading/temporary_photo.h"

#include "reading/runtime_folder.h"
#include "settings/whole_file.h"

std::filesystem::path TemporaryPhotoFile() {
    return ProgramRuntimeFolder() / "KORAVEN_tmp.jpg";
}

FileOutcome WriteTemporaryPhoto(const std::string& jpeg) {
    const std::filesystem::path file = TemporaryPhotoFile();
    const std::filesystem::path folder = file.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error) {
        // Done for a folder that already existed too, so wider permissions on it shrink to 0700
        // first.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
    }
    if (error) {
        return DescribeFileError("write", file, error);
    }
    return WriteWholeFile(file, jpeg);
}
