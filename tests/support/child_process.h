#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A program a test starts, with its standard output read through a pipe. It
// is killed (as a crash would end it) and waited for when the test lets it
// go. One file for each system: child_process_posix.cpp, _win32.cpp.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    bool Started() const { return Id() > 0; }
    std::int64_t Id() const { return ProcessId; }
    // The next line of its standard output without its line end; empty at
    // its end.
    std::string ReadLine();
    // Kills it at once and waits for its end.
    void Kill();

private:
    std::int64_t ProcessId = -1;
    // On Windows the process's HANDLE; unused elsewhere.
    std::intptr_t Process = -1;
    // The reading end of the pipe: a file descriptor or a HANDLE.
    std::intptr_t Output = -1;
};

// The file of the running program.
std::string ThisProgramFile();
