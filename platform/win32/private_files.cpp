/*
 * Makes folders that only the current user is given access to, and tells whether a path's access
 * list lets others read it. Both ways of making a folder go through CreateWithPrivateList, which
 * sets the list in the same call that makes the folder. The reading test walks the list entry by
 * entry and stops at the first one that grants reading to someone CountsAsOthers does not exempt.
 */
#include "platform/private_files.h"

#include "platform/system_error.h"
#include "platform/utf8_path.h"
#include "platform/win32/current_user.h"
#include "platform/win32/private_security.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <aclapi.h>

#include <filesystem>

namespace platform {

namespace {

// The system and the administrators read everything anyway, as root does on
// POSIX systems; CREATOR OWNER stands for the owner of what is made inside.
bool CountsAsOthers(PSID sid) {
    const PSID user = CurrentUser();
    return !(user != nullptr && EqualSid(sid, user)) && !IsWellKnownSid(sid, WinLocalSystemSid) &&
           !IsWellKnownSid(sid, WinBuiltinAdministratorsSid) &&
           !IsWellKnownSid(sid, WinCreatorOwnerSid);
}

// An entry can hold the generic rights unmapped, so they are looked for beside the file right
// itself.
constexpr ACCESS_MASK kReading = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;

// Makes the folder with the private list; `existed` says whether it was
// there already.
std::error_code CreateWithPrivateList(const std::wstring& folder, bool& existed) {
    PrivateSecurity privateFolder(true);
    existed = false;
    if (CreateDirectoryW(folder.c_str(), privateFolder.Attributes())) {
        return {};
    }
    // Taken before GetFileAttributesW, which may change the thread's last error.
    const std::error_code error = LastSystemError();
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    // Only a folder counts as there already; a plain file under the name leaves the error
    // standing.
    existed = IsAlreadyExists(error) && attributes != INVALID_FILE_ATTRIBUTES &&
              (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return existed ? std::error_code() : error;
}

} // namespace

// A folder that is there already is a success too and keeps its list, unlike in MakePrivateFolder.
std::error_code CreatePrivateFolder(const std::string& folder) {
    bool existed = false;
    return CreateWithPrivateList(Wide(folder), existed);
}

std::error_code MakePrivateFolder(const std::string& folder) {
    const std::filesystem::path path = PathOfUtf8(folder);
    std::error_code error;
    if (path.has_parent_path()) {
        // Missing parents are made with the system's default list; only the last folder gets the
        // private one.
        std::filesystem::create_directories(path.parent_path(), error);
    }
    bool existed = false;
    if (!error) {
        error = CreateWithPrivateList(path.wstring(), existed);
    }
    // A folder made just now got its list at its making; one found there has its old list
    // replaced.
    if (!error && existed) {
        error = PrivateSecurity(true).ApplyTo(path.wstring());
    }
    return error;
}

bool ReadableByOthers(const std::string& path) {
    ACL* list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(Wide(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    // No list at all lets everyone in.
    bool readable = list == nullptr;
    for (DWORD i = 0; list != nullptr && i < list->AceCount && !readable; ++i) {
        void* entry = nullptr;
        if (!GetAce(list, i, &entry)) {
            continue;
        }
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // Inherit-only entries apply to what is made inside, not to this path. Deny entries are
        // passed over, so a right granted to others counts even where a deny entry takes it back.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) {
            continue;
        }
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        readable = (allowed->Mask & kReading) != 0 && CountsAsOthers(&allowed->SidStart);
    }
    // `list` points into the descriptor, so this must come after the walk.
    LocalFree(descriptor);
    return readable;
}

} // namespace platform
