#include "platform/user_folders.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace platform {

const char* const kProgramSettingsFolder = "KORAVEN";

std::optional<std::string> UserSettingsFolder() {
    wchar_t* folder = nullptr;
    std::optional<std::string> found;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK) {
        found = Utf8(folder);
    }
    CoTaskMemFree(folder);
    return found;
}

// The user's own temporary folder (%TEMP%, normally in the user's profile),
// which only the user, the system and the administrators may enter.
std::string UserRuntimeFolder() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    std::wstring_view text(folder, length <= MAX_PATH ? length : 0);
    if (text.size() > 3 && (text.back() == L'\\' || text.back() == L'/')) {
        text.remove_suffix(1);
    }
    return Utf8(text);
}

} // namespace platform
