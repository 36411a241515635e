#include "reading/temporary_photo.h"

#include "reading/runtime_folder.h"
#include "settings/whole_file.h"

std::filesystem::path TemporaryPhotoFile() {
    return ProgramRuntimeFolder() / "KORAVEN_tmp.jpg";
}

FileOutcome WriteTemporaryPhoto(const std::string& jpeg) {
    const std::filesystem::path file = TemporaryPhotoFile();
    if (const std::error_code error = MakeProgramRuntimeFolder()) {
        return DescribeFileError("write", file, error);
    }
    return WriteWholeFile(file, jpeg);
}
