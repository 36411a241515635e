#pragma once

#include <windows.h>

#include <string>
#include <system_error>
#include <vector>

namespace platform {

// The access list of a private file or folder: the current user alone, with
// every right, inheriting nothing from the folder above. A folder's entry is
// inherited by what is made in it.
class PrivateSecurity {
public:
    explicit PrivateSecurity(bool folder);
    PrivateSecurity(const PrivateSecurity&) = delete;
    PrivateSecurity& operator=(const PrivateSecurity&) = delete;

    // For CreateFileW and CreateDirectoryW; null when the list cannot be
    // made (the system's default then applies).
    SECURITY_ATTRIBUTES* Attributes();
    // Puts the list on an existing file or folder.
    std::error_code ApplyTo(const std::wstring& path);

private:
    std::vector<unsigned char> List;
    SECURITY_DESCRIPTOR Descriptor{};
    SECURITY_ATTRIBUTES Security{};
    bool Made = false;
};

} // namespace platform
