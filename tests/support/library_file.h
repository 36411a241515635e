#pragma once

#include <string>

// The file that a library opened with platform::OpenLibrary was loaded from.
// One file for each system: library_file_posix.cpp, _win32.cpp.
std::string LibraryFileOf(void* library);
