#include "tests/support/held_against_writers.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

HeldAgainstWriters::HeldAgainstWriters(const std::string& path) {
    const HANDLE file =
        CreateFileW(platform::Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        Handle = reinterpret_cast<std::intptr_t>(file);
    }
}

HeldAgainstWriters::~HeldAgainstWriters() {
    if (Holds()) {
        CloseHandle(reinterpret_cast<HANDLE>(Handle));
    }
}
