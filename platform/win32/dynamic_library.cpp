#include "platform/dynamic_library.h"

#include "platform/utf8_path.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <filesystem>

namespace platform {

void* OpenLibrary(const std::string& file) {
    if (file.find_first_of("/\\:") == std::string::npos) {
        return LoadLibraryExW(Wide(file).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    // Its own folder is searched for what it needs, which the folder flag
    // allows for a full path only.
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(PathOfUtf8(file), error);
    return LoadLibraryExW(full.wstring().c_str(), nullptr,
                          LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

void* LibrarySymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}

} // namespace platform
