#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Starts a program (looked up in PATH when the name has no slash) in a
// session of its own; stdinFd and stdoutFd, when not -1, become its standard
// input and output. Returns the process id, or -1.
pid_t SpawnProcess(std::vector<std::string> args, int stdinFd = -1, int stdoutFd = -1);

// Asks the process to end and waits for it.
void StopProcess(pid_t pid);
