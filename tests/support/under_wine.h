#pragma once

// Whether the tests run as a Windows program under Wine, which leaves some of
// Windows' behaviour out (each test that depends on it says which). One file
// for each system: under_wine_posix.cpp, _win32.cpp.
bool UnderWine();
