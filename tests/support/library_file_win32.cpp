#include "tests/support/library_file.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

std::string LibraryFileOf(void* library) {
    wchar_t file[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(library), file, MAX_PATH * 4);
    return platform::Utf8(std::wstring_view(file, length));
}
