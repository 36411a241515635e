#pragma once

#include <cstdint>
#include <string>

// The file open as a spreadsheet holds it on Windows: for reading and writing,
// with a share mode that lets others read it and no one else write it, until
// this goes out of scope. POSIX systems have no share modes: nothing is held
// there. One file for each system: held_against_writers_posix.cpp, _win32.cpp.
class HeldAgainstWriters {
public:
    explicit HeldAgainstWriters(const std::string& path);
    HeldAgainstWriters(const HeldAgainstWriters&) = delete;
    HeldAgainstWriters& operator=(const HeldAgainstWriters&) = delete;
    ~HeldAgainstWriters();

    bool Holds() const { return Handle != -1; }

private:
    // On Windows the HANDLE; unused elsewhere.
    std::intptr_t Handle = -1;
};
