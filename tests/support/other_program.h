#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Runs a program to its end; false when it fails or outlives the limit.
bool RunToEnd(std::vector<std::string> args, int limitMs = 15000);

// Gives the window of that title the keyboard focus, waiting for it to
// appear.
bool ActivateWindow(const std::string& title);

// Another program whose standard output the test reads.
class OtherProgram {
public:
    explicit OtherProgram(std::vector<std::string> args);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // The next line it prints, while this program's event loop runs on.
    std::string ReadLine(int limitMs = 10000);

private:
    pid_t Pid = -1;
    int Output = -1;
    std::string Text;
};
