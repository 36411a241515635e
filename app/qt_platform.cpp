/*
 * Decides from the environment and the command line whether Qt should be told to use X11.
 * OfProcess gathers the facts and PreferredQtPlatform judges them, so the decision itself reads no
 * process state.
 */
#include "app/qt_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A variable that exists but is empty counts as not set.
bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

} // namespace

PlatformEnvironment PlatformEnvironment::OfProcess(int argc, char* argv[]) {
    const bool platformArgument = std::any_of(argv + 1, argv + argc, [](const char* argument) {
        return std::strcmp(argument, "-platform") == 0 || std::strcmp(argument, "--platform") == 0;
    });
    return PlatformEnvironment{IsSet("WAYLAND_DISPLAY"), IsSet("DISPLAY"),
                               platformArgument || IsSet("QT_QPA_PLATFORM")};
}

std::optional<std::string> PreferredQtPlatform(const PlatformEnvironment& environment) {
    if (environment.WaylandDisplay && environment.X11Display && !environment.PlatformChosen) {
        return "xcb";
    }
    return std::nullopt;
}
