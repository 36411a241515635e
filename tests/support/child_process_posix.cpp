/*
 * Starts the program with fork and exec and ties its standard output to a pipe, which ReadLine
 * drains. The id and the pipe stay at -1 when no pipe can be made, and reading, killing and
 * destruction then do nothing.
 */
#include "tests/support/child_process.h"

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return;
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of words, which must stay unchanged until execv has used
    // them.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    Output = pipeEnds[0];
    ProcessId = pid;
}

ChildProcess::~ChildProcess() {
    Kill();
    if (Output >= 0) {
        ::close(static_cast<int>(Output));
    }
}

std::string ChildProcess::ReadLine() {
    std::string line;
    char letter = 0;
    // Reading single bytes leaves the following lines in the pipe for the next call.
    while (Output >= 0 && ::read(static_cast<int>(Output), &letter, 1) == 1 && letter != '\n') {
        line += letter;
    }
    return line;
}

void ChildProcess::Kill() {
    if (ProcessId > 0) {
        ::kill(static_cast<pid_t>(ProcessId), SIGKILL);
        ::waitpid(static_cast<pid_t>(ProcessId), nullptr, 0);
        // Forgetting the id makes a second Kill, such as the destructor's, harmless to a later
        // process with the same number.
        ProcessId = -1;
    }
}

std::string ThisProgramFile() {
    // With an error code the lookup gives an empty path on failure instead of throwing.
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}
