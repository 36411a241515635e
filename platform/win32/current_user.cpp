/*
 * Reads the security identifier of the user behind a process from its access token, as a copy that
 * outlives the token.
 */
#include "platform/win32/current_user.h"

namespace platform {

std::vector<unsigned char> UserOfProcess(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process != nullptr ? process : GetCurrentProcess(), TOKEN_QUERY,
                          &token)) {
        return {};
    }
    DWORD size = 0;
    // This first call only asks for the size; it stays 0 when that fails, and the result is then
    // empty.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> information(size);
    std::vector<unsigned char> sid;
    if (size > 0 &&
        GetTokenInformation(token, TokenUser, information.data(), size, &size) != FALSE) {
        // This points into `information`, hence the copy below.
        const PSID user = reinterpret_cast<const TOKEN_USER*>(information.data())->User.Sid;
        sid.resize(GetLengthSid(user));
        CopySid(static_cast<DWORD>(sid.size()), sid.data(), user);
    }
    CloseHandle(token);
    return sid;
}

PSID CurrentUser() {
    // A failed read is kept as well: every later call then gives null.
    static std::vector<unsigned char> user = UserOfProcess(nullptr);
    return user.empty() ? nullptr : user.data();
}

} // namespace platform
