/*
 * Runs other programs beside a test, on top of SpawnProcess and StopProcess. RunToEnd polls a
 * child for its exit status, and ActivateWindow repeats an xdotool call through it. OtherProgram
 * holds the read end of a pipe from its child's standard output, from which ReadLine cuts lines
 * while Qt events go on.
 */
#include "tests/support/other_program.h"

#include "tests/support/process.h"
#include "tests/support/qt_wait.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

bool RunToEnd(std::vector<std::string> args, int limitMs) {
    const pid_t pid = SpawnProcess(std::move(args));
    for (int waited = 0; waited < limitMs; waited += 10) {
        int status = 0;
        // WNOHANG returns at once while the child runs, so the limit is checked between pauses; a
        // child ended by a signal counts as failed.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    StopProcess(pid);
    return false;
}

// xdotool's search can trip over a window that goes while it looks (a
// program's short-lived helper windows): it is asked again then.
bool ActivateWindow(const std::string& title) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (RunToEnd(
                {"xdotool", "search", "--sync", "--name", title, "windowactivate", "--sync"})) {
            return true;
        }
    }
    return false;
}

OtherProgram::OtherProgram(std::vector<std::string> args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    Pid = SpawnProcess(std::move(args), -1, fds[1]);
    // With this copy of the write end left open, read would not return 0 when the program ends.
    close(fds[1]);
    Output = fds[0];
    // An empty pipe must not block read, or the event loop would stand still.
    fcntl(Output, F_SETFL, O_NONBLOCK);
}

OtherProgram::~OtherProgram() {
    StopProcess(Pid);
    if (Output >= 0) {
        close(Output);
    }
}

std::string OtherProgram::ReadLine(int limitMs) {
    RunEventLoopUntil(
        [this] {
            char buffer[256];
            const ssize_t n = read(Output, buffer, sizeof buffer);
            if (n > 0) {
                Text.append(buffer, static_cast<std::size_t>(n));
            }
            return Text.find('\n') != std::string::npos || n == 0;
        },
        limitMs);
    const std::size_t end = Text.find('\n');
    std::string line = Text.substr(0, end);
    // "a\nb" gives "a" and keeps "b" for the next call; without a newline the whole text is
    // returned and removed.
    Text.erase(0, end == std::string::npos ? Text.size() : end + 1);
    return line;
}
