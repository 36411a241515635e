/*
 * Starts the program with CreateProcessW, its standard output going into a pipe that ReadLine
 * reads byte by byte. The arguments are joined into one command line, quoted so that the child
 * splits them into the same words again. The process handle is held from the start until Kill has
 * waited for the end, and the pipe's reading end until destruction.
 */
#include "tests/support/child_process.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace {

// A word of a command line as the C runtime splits it again: quoted, with the
// backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& word) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t letter : word) {
        if (letter == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote: one before a quote becomes three, two
        // for itself and one for the quote, while the one in a\b stays single.
        quoted.append(letter == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += letter;
    }
    // The closing quote follows, so backslashes at the end are doubled too; otherwise the last
    // would escape it.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

HANDLE AsHandle(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    if (!CreatePipe(&reading, &writing, &inherited, 0)) {
        return;
    }
    // Both ends were made inheritable; the child needs only the writing one.
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
    std::wstring commandLine = Quoted(platform::Wide(program));
    for (const std::string& argument : arguments) {
        commandLine += L" " + Quoted(platform::Wide(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writing;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    const BOOL made = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                     nullptr, nullptr, &startup, &started);
    // While this copy stays open, ReadFile would wait instead of reporting the end of the child's
    // output.
    CloseHandle(writing);
    Output = reinterpret_cast<std::intptr_t>(reading);
    if (made) {
        CloseHandle(started.hThread);
        Process = reinterpret_cast<std::intptr_t>(started.hProcess);
        ProcessId = started.dwProcessId;
    }
}

ChildProcess::~ChildProcess() {
    Kill();
    if (Output != -1) {
        CloseHandle(AsHandle(Output));
    }
}

std::string ChildProcess::ReadLine() {
    std::string line;
    char letter = 0;
    DWORD read = 0;
    while (ReadFile(AsHandle(Output), &letter, 1, &read, nullptr) && read == 1 && letter != '\n') {
        // Windows programs end lines with \r\n, and the caller gets neither character.
        if (letter != '\r') {
            line += letter;
        }
    }
    return line;
}

void ChildProcess::Kill() {
    if (ProcessId > 0) {
        TerminateProcess(AsHandle(Process), 1);
        WaitForSingleObject(AsHandle(Process), INFINITE);
        CloseHandle(AsHandle(Process));
        ProcessId = -1;
    }
}

std::string ThisProgramFile() {
    wchar_t file[MAX_PATH * 4];
    // The returned length leaves out the terminating null, so it fits the view directly.
    const DWORD length = GetModuleFileNameW(nullptr, file, MAX_PATH * 4);
    return platform::Utf8(std::wstring_view(file, length));
}
