#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The koraven program, started from its binary with its own settings file:
// automatic reading, auto-save and photo on, data folder in `folder`/data.
// KORAVEN_BENCH_WRAPPER, when set, is a command (words split at blanks) that
// the binary is started under, such as a heap profiler; the process figures
// are then those of the wrapper.
class Program {
public:
    // extraSettings: more sections for its settings file.
    explicit Program(const std::string& folder, const std::string& extraSettings = "");
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Starts the program (under the X server of DISPLAY) and waits until its
    // main window is mapped; returns the seconds that took, or -1.
    double Start();
    // The folder that receives Data.txt and the photos.
    const std::string& LogFolder() const { return Log; }

    double CpuSeconds() const;
    long PeakResidentKb() const;
    long ResidentKb() const;

private:
    std::vector<std::string> Command() const;
    std::string Settings;
    std::string Log;
    pid_t Pid = -1;
};

// CPU seconds (user + system) used so far by a process, from /proc.
double ProcessCpuSeconds(pid_t pid);
