#pragma once

#include <string>
#include <system_error>

// Records are personal data: the folders and files that hold them are the
// user's alone. On POSIX systems that is mode 0700 or 0600; on Windows an
// access list that names the user alone and inherits nothing from above.
namespace platform {

// Makes a folder that is the user's alone; a folder that exists already is
// kept as it is (it may be shared on purpose).
std::error_code CreatePrivateFolder(const std::string& folder);

// Makes the folder, with the folders above it as needed, and makes it the
// user's alone, also when it existed.
std::error_code MakePrivateFolder(const std::string& folder);

// Whether users other than the owner may read the file or folder; false when
// it does not exist. On Windows the system and the administrators do not
// count: they can read everything, as root can on POSIX systems.
bool ReadableByOthers(const std::string& path);

} // namespace platform
