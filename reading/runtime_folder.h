#pragma once

#include <filesystem>

// The program's folder among the user's private runtime files: the
// temporary photo and the one-program locks live there.
std::filesystem::path ProgramRuntimeFolder();
