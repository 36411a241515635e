#pragma once

#include "platform/files.h"

#include <string>
#include <system_error>

// The system's steps of ReplaceFileWhole (platform/replace_file.h), one file
// for each system.
namespace platform {

// Marks the new temporary file as held by its writer until it is closed.
void HoldWhileWritten(File& temporary);

// Gives the temporary file the permissions (on Windows the access list) of
// the file it replaces, when that file exists.
std::error_code KeepPermissionsOf(const std::string& file, const std::string& temporary);

// Renames the written temporary file over the file, for good on the disk.
std::error_code MoveOver(const std::string& temporary, const std::string& file);

// Removes a file unless a writer holds it now; whether it went.
bool RemoveUnlessHeld(const std::string& file);

} // namespace platform
