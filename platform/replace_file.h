#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// Replaces a file at once by a complete new version: the bytes are written
// beside it under a name no other writer uses ("<file>.<unique part>.tmp",
// held while it is written), brought to the disk, then renamed over it (on
// Windows MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH),
// and the rename brought to the disk. A failing or interrupted write leaves
// the old file whole (or no file) under the name, never a cut one. An
// existing file keeps its permissions (its access list on Windows); a new
// one is the user's alone. The folder must exist.
std::error_code ReplaceFileWhole(const std::string& file, std::string_view bytes);

// Removes the temporary files that writers stopped mid-way left in the
// folder: "<file>.<unique part>.tmp" for the files whose names isOurs
// accepts, and only those no writer holds now.
void RemoveLeftoverTemporaries(const std::string& folder,
                               const std::function<bool(std::string_view file)>& isOurs);

} // namespace platform
