#pragma once

#include <string>

// A shared library opened at run time.
namespace platform {

// The library, or null when it cannot be opened. A bare file name is looked
// for among the system's libraries only (on Windows in the system folder,
// never in the program's or the working folder, where anyone could place
// one); a path is opened as it is.
void* OpenLibrary(const std::string& file);
// The address of an exported function, or null.
void* LibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);

} // namespace platform
