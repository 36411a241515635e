#pragma once

#include <string>

// Lets every user of the computer read the file or folder, as a shared folder
// would (mode 0755 or 0644; on Windows an entry for Everyone added to its
// access list). One file for each system: others_may_read_posix.cpp,
// _win32.cpp.
void LetOthersRead(const std::string& path);
