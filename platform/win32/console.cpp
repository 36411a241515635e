#include "platform/console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>

namespace platform {

namespace {

// A standard stream the program was given (a file, a pipe) is kept; one it
// was not given goes to the console.
void ToConsoleUnlessGiven(DWORD stream, std::FILE* file) {
    const HANDLE given = GetStdHandle(stream);
    if (given == nullptr || given == INVALID_HANDLE_VALUE) {
        std::freopen("CONOUT$", "w", file);
    }
}

} // namespace

void UseStartingConsole() {
    if (GetConsoleWindow() == nullptr && AttachConsole(ATTACH_PARENT_PROCESS)) {
        ToConsoleUnlessGiven(STD_OUTPUT_HANDLE, stdout);
        ToConsoleUnlessGiven(STD_ERROR_HANDLE, stderr);
    }
    SetConsoleOutputCP(CP_UTF8);
}

bool ErrorOutputIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

} // namespace platform
