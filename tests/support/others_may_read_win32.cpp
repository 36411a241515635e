/*
 * Reads the path's present access list, merges one entry for Everyone into it and writes the
 * result back. When the list cannot be read or merged, the path keeps the one it has.
 */
#include "tests/support/others_may_read.h"

#include <windows.h>

#include <aclapi.h>

#include "platform/win32/wide_text.h"

void LetOthersRead(const std::string& path) {
    std::wstring name = platform::Wide(path);
    PACL current = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &current, nullptr, &descriptor) != ERROR_SUCCESS) {
        return;
    }
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    EXPLICIT_ACCESS_W entry{};
    entry.grfAccessPermissions = GENERIC_READ | GENERIC_EXECUTE;
    entry.grfAccessMode = GRANT_ACCESS;
    // A folder hands the entry on to the files and folders below it.
    entry.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    entry.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
    PACL widened = nullptr;
    if (SetEntriesInAclW(1, &entry, current, &widened) == ERROR_SUCCESS) {
        SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, widened, nullptr);
        LocalFree(widened);
    }
    FreeSid(everyone);
    // `current` points into this block, so it may go only after the merge has read it.
    LocalFree(descriptor);
}
