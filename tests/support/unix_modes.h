#pragma once

// Whether files have the modes and links of POSIX systems (0700, 0600, the
// umask, symbolic links, /dev/full). Windows keeps access lists instead, which
// the platform room's tests check; a test of modes skips there and says so.
// One file for each system: unix_modes_posix.cpp, _win32.cpp.
bool FilesHaveUnixModes();

inline constexpr const char* kNoUnixModes =
    "modes and symbolic links are POSIX's; Windows' access lists are the platform tests'";
