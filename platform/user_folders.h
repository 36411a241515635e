#pragma once

#include <optional>
#include <string>

// The user's own folders, as the system names them (UTF-8).
namespace platform {

// The folder of the user's program settings: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config; on Windows the roaming application data
// (%APPDATA%). Nothing when the system names none.
std::optional<std::string> UserSettingsFolder();

// The name of the program's own folder there, as the system's programs name
// theirs: "koraven" in XDG's folder, "KORAVEN" in %APPDATA%.
extern const char* const kProgramSettingsFolder;

// The user's private folder for the files of a session (the temporary photo,
// the one-program locks): $XDG_RUNTIME_DIR when it is the user's own folder
// of mode 0700, else "runtime-<user>" in the temporary folder, made so; on
// Windows the user's temporary folder. Empty when there is none.
std::string UserRuntimeFolder();

} // namespace platform
