#pragma once

#include <filesystem>
#include <system_error>

// The program's folder among the user's private runtime files: the
// temporary photo and the one-program locks live there.
std::filesystem::path ProgramRuntimeFolder();

// Makes that folder, and makes it the user's alone.
std::error_code MakeProgramRuntimeFolder();
