#pragma once

#include <string>

// A shared library opened at run time. The platform file behind it uses
// dlopen on POSIX systems (LoadLibrary would serve the same role elsewhere).
class DynamicLibrary {
public:
    // Returns null when the file cannot be opened.
    static void* Open(const std::string& fileName);
    static void* Symbol(void* handle, const char* name);
    static void Close(void* handle);
};
