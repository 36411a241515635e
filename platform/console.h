#pragma once

// The console that a program started from a shell prints on.
namespace platform {

// Makes standard output and error reach the console the program was started
// from, in UTF-8. On Windows a program without a console of its own (the
// window program) attaches to its parent's, and the console shows UTF-8;
// elsewhere nothing needs doing.
void UseStartingConsole();

// Whether standard error is a terminal, that is someone watches it.
bool ErrorOutputIsTerminal();

} // namespace platform
