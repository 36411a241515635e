/*
 * Starts and ends child processes with fork, execvp and SIGTERM. A caller that gets a pid has to
 * reap the child, through StopProcess or its own waitpid.
 */
#include "tests/support/process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

pid_t SpawnProcess(std::vector<std::string> args, int stdinFd, int stdoutFd) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    setsid();
    if (stdinFd >= 0) {
        dup2(stdinFd, STDIN_FILENO);
    }
    if (stdoutFd >= 0) {
        dup2(stdoutFd, STDOUT_FILENO);
    }
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    // execvp needs the closing null pointer; the other pointers lead into args, which must stay
    // unchanged until then.
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails; _exit skips the exit handlers and buffered output copied
    // from the parent.
    _exit(127);
}

void StopProcess(pid_t pid) {
    // kill with -1, the result of a failed fork, would signal every process it may.
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}
