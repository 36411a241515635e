#include "platform/user_folders.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

const char* const kProgramSettingsFolder = "koraven";

namespace {

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

// Whether the folder is, or has now been made, a folder of this user's own
// that no one else may enter (mode 0700), as the XDG base directory rules
// ask of a runtime folder. A link is refused, even to such a folder.
bool IsOwnPrivateFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), S_IRWXU) == 0) {
        return true;
    }
    struct stat status {};
    if (errno != EEXIST || ::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::geteuid()) {
        return false;
    }
    return (status.st_mode & 07777) == S_IRWXU || ::chmod(folder.c_str(), S_IRWXU) == 0;
}

// $TMPDIR or /tmp, with its links resolved.
std::string TemporaryFolder() {
    const std::filesystem::path folder =
        std::filesystem::path(Environment("TMPDIR").value_or("/tmp")).lexically_normal();
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(folder, error);
    std::string text = (error ? folder : resolved).string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

std::string UserName() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr && entry->pw_name != nullptr ? entry->pw_name : "";
}

} // namespace

std::optional<std::string> UserSettingsFolder() {
    const std::optional<std::string> configHome = Environment("XDG_CONFIG_HOME");
    if (configHome && std::filesystem::path(*configHome).is_absolute()) {
        return configHome;
    }
    if (const std::optional<std::string> home = Environment("HOME")) {
        return (std::filesystem::path(*home) / ".config").string();
    }
    return std::nullopt;
}

std::string UserRuntimeFolder() {
    const std::optional<std::string> runtime = Environment("XDG_RUNTIME_DIR");
    if (runtime && IsOwnPrivateFolder(*runtime)) {
        return *runtime;
    }
    const std::string fallback = TemporaryFolder() + "/runtime-" + UserName();
    return IsOwnPrivateFolder(fallback) ? fallback : std::string();
}

} // namespace platform
