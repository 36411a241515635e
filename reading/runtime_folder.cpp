#include "reading/runtime_folder.h"

#include "platform/private_files.h"
#include "platform/user_folders.h"
#include "platform/utf8_path.h"

std::filesystem::path ProgramRuntimeFolder() {
    return platform::PathOfUtf8(platform::UserRuntimeFolder()) / "koraven";
}

std::error_code MakeProgramRuntimeFolder() {
    return platform::MakePrivateFolder(platform::Utf8Path(ProgramRuntimeFolder()));
}
