/*
 * Builds an access list with one entry, full access for the current user, and offers it for new
 * files or puts it on existing ones. The constructor does all the building; without a user or
 * after a failed step Made stays false, Attributes gives null and ApplyTo an error.
 */
#include "platform/win32/private_security.h"

#include "platform/win32/current_user.h"

#include <aclapi.h>

namespace platform {

PrivateSecurity::PrivateSecurity(bool folder) {
    const PSID user = CurrentUser();
    if (user == nullptr) {
        return;
    }
    // ACCESS_ALLOWED_ACE already counts the first four bytes of the identifier, so this is four
    // more than needed: 8 + 12 + 28 = 48 for one of 28 bytes.
    const DWORD size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user);
    List.resize(size);
    auto* list = reinterpret_cast<ACL*>(List.data());
    const DWORD inheritance = folder ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : 0;
    Made = InitializeAcl(list, size, ACL_REVISION) &&
           AddAccessAllowedAceEx(list, ACL_REVISION, inheritance, FILE_ALL_ACCESS, user) &&
           InitializeSecurityDescriptor(&Descriptor, SECURITY_DESCRIPTOR_REVISION) &&
           SetSecurityDescriptorDacl(&Descriptor, TRUE, list, FALSE) &&
           SetSecurityDescriptorControl(&Descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    // Security points to Descriptor, and Descriptor into List. The pointers given out hold only
    // while this object lives, and a copy would point into the first one.
    Security = SECURITY_ATTRIBUTES{sizeof Security, &Descriptor, FALSE};
}

SECURITY_ATTRIBUTES* PrivateSecurity::Attributes() {
    return Made ? &Security : nullptr;
}

std::error_code PrivateSecurity::ApplyTo(const std::wstring& path) {
    if (!Made) {
        return std::error_code(ERROR_INVALID_SECURITY_DESCR, std::system_category());
    }
    // The call takes a name it may write to, hence the copy.
    std::wstring name = path;
    const DWORD result =
        SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, reinterpret_cast<ACL*>(List.data()), nullptr);
    return std::error_code(static_cast<int>(result), std::system_category());
}

} // namespace platform
