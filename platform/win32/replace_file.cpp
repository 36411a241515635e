#include "platform/replace_file_steps.h"

#include "platform/system_error.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <aclapi.h>

namespace platform {

// The writer's open file holds it: every other open file of it lets others
// read, write and delete, and RemoveUnlessHeld asks to share nothing.
void HoldWhileWritten(File&) {}

std::error_code KeepPermissionsOf(const std::string& file, const std::string& temporary) {
    ACL* list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD read =
        GetNamedSecurityInfoW(Wide(file).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &list, nullptr, &descriptor);
    if (read == ERROR_FILE_NOT_FOUND || read == ERROR_PATH_NOT_FOUND) {
        return {};
    }
    if (read != ERROR_SUCCESS) {
        return std::error_code(static_cast<int>(read), std::system_category());
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                            : UNPROTECTED_DACL_SECURITY_INFORMATION);
    std::wstring name = Wide(temporary);
    const DWORD written =
        SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, what, nullptr, nullptr, list, nullptr);
    LocalFree(descriptor);
    return std::error_code(static_cast<int>(written), std::system_category());
}

// An open file cannot be renamed over on Windows: a file that another program
// holds without sharing its deletion makes this fail, and the old file stays.
std::error_code MoveOver(const std::string& temporary, const std::string& file) {
    if (!MoveFileExW(Wide(temporary).c_str(), Wide(file).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return LastSystemError();
    }
    return {};
}

bool RemoveUnlessHeld(const std::string& file) {
    const std::wstring name = Wide(file);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return false;
    }
    // Sharing nothing, this open fails while a writer has the file open; it
    // deletes the file when it is closed.
    const HANDLE leftover =
        CreateFileW(name.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (leftover == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(leftover);
    return true;
}

} // namespace platform
