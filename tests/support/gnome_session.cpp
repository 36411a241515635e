#include "tests/support/gnome_session.h"

#include "tests/support/process.h"
#include "tests/support/temp_folder.h"

#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Every process of the session carries this variable with the session's
// runtime folder: those that the bus starts on demand leave the process
// tree, and this is how they are found again.
const char* const kMark = "KORAVEN_GNOME_SESSION";
const char* const kWaylandName = "koraven-mutter";

bool WaitFor(const std::function<bool()>& condition, int limitMs = 20000) {
    for (int waited = 0; waited < limitMs; waited += 20) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// The value of the variable in a KEY=VALUE list, one a line.
std::string ValueIn(const std::string& lines, const std::string& key) {
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

std::string ProcFile(pid_t pid, const char* name) {
    return ReadBytes("/proc/" + std::to_string(pid) + "/" + name);
}

// The running processes for which the test holds.
std::vector<pid_t> ProcessesWhere(const std::function<bool(pid_t)>& test) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos && test(std::stoi(name))) {
            found.push_back(std::stoi(name));
        }
    }
    return found;
}

std::vector<pid_t> MarkedProcesses(const std::string& mark) {
    return ProcessesWhere([&mark](pid_t pid) {
        std::string environment = ProcFile(pid, "environ");
        std::replace(environment.begin(), environment.end(), '\0', '\n');
        return ValueIn(environment, kMark) == mark;
    });
}

// The processes that the process started (XWayland, for mutter).
std::vector<pid_t> ChildrenOf(pid_t parent) {
    return ProcessesWhere([parent](pid_t pid) {
        const std::string stat = ProcFile(pid, "stat");
        const std::size_t end = stat.rfind(')');
        return end != std::string::npos && std::stoi(stat.substr(end + 4)) == parent;
    });
}

bool Gone(pid_t pid) {
    const std::string stat = ProcFile(pid, "stat");
    const std::size_t end = stat.rfind(')');
    return stat.empty() || (end != std::string::npos && stat.substr(end + 2, 1) == "Z");
}

// Ends a process of the session. Orphans come to this process (it is their
// subreaper), which collects them; one that ignores SIGTERM gets SIGKILL.
void End(pid_t pid) {
    kill(pid, SIGTERM);
    if (!WaitFor([pid] { return Gone(pid); }, 5000)) {
        kill(pid, SIGKILL);
    }
    waitpid(pid, nullptr, 0);
}

bool Mounted(const std::string& folder) {
    return ReadBytes("/proc/mounts").find(" " + folder + " ") != std::string::npos;
}

// mutter keeps XWayland's key in a file of the runtime folder.
std::string XWaylandAuthority(const std::string& runtime) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(runtime, error)) {
        if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0) {
            return entry.path().string();
        }
    }
    return {};
}

} // namespace

GnomeSession::GnomeSession() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::string pattern = "/tmp/koraven-gnome-XXXXXX";
    Runtime = ::mkdtemp(pattern.data());
    const std::string bus = "unix:path=" + Runtime + "/bus";
    const std::vector<std::string> environment = {"env",
                                                  "-u",
                                                  "DISPLAY",
                                                  std::string(kMark) + "=" + Runtime,
                                                  "XDG_RUNTIME_DIR=" + Runtime,
                                                  "XDG_CURRENT_DESKTOP=GNOME",
                                                  "WAYLAND_DISPLAY=" + std::string(kWaylandName),
                                                  "DBUS_SESSION_BUS_ADDRESS=" + bus,
                                                  "GSETTINGS_BACKEND=memory"};
    const auto withEnvironment = [&](std::vector<std::string> command) {
        command.insert(command.begin(), environment.begin(), environment.end());
        return command;
    };
    BusPid =
        SpawnProcess(withEnvironment({"dbus-daemon", "--session", "--nofork", "--address=" + bus}));
    if (!WaitFor([&] { return std::filesystem::exists(Runtime + "/bus"); })) {
        return;
    }
    // mutter runs the command once it is ready, with its displays set; the
    // command keeps the session until mutter is stopped.
    const std::string noted = Runtime + "/session.env";
    MutterPid = SpawnProcess(
        withEnvironment({"mutter", "--headless", "--wayland", "--virtual-monitor", "1280x1024",
                         "--wayland-display", kWaylandName, "--", "sh", "-c",
                         "env > " + noted + ".part && mv " + noted + ".part " + noted +
                             " && exec sleep infinity"}));
    if (!WaitFor([&] { return std::filesystem::exists(noted); })) {
        return;
    }
    const std::string displays = ReadBytes(noted);
    setenv("DISPLAY", ValueIn(displays, "DISPLAY").c_str(), 1);
    setenv("XAUTHORITY", XWaylandAuthority(Runtime).c_str(), 1);
    // GTK 3 takes WAYLAND_DISPLAY as a name in XDG_RUNTIME_DIR, never as a
    // full path.
    setenv("XDG_RUNTIME_DIR", Runtime.c_str(), 1);
    setenv("WAYLAND_DISPLAY", kWaylandName, 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    Display = ValueIn(displays, "DISPLAY");
}

// mutter first, then what it started (XWayland, which runs without the
// mark), then whatever the bus started, the document portal's folder, and
// the bus.
GnomeSession::~GnomeSession() {
    const std::vector<pid_t> started = ChildrenOf(MutterPid);
    End(MutterPid);
    for (const pid_t pid : started) {
        End(pid);
    }
    for (int round = 0; round < 5; ++round) {
        std::vector<pid_t> left = MarkedProcesses(Runtime);
        std::erase(left, BusPid);
        if (left.empty()) {
            break;
        }
        for (const pid_t pid : left) {
            End(pid);
        }
    }
    const std::string documents = Runtime + "/doc";
    if (Mounted(documents)) {
        umount2(documents.c_str(), MNT_DETACH);
    }
    End(BusPid);
    std::error_code ignored;
    std::filesystem::remove_all(Runtime, ignored);
    for (const char* variable :
         {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) {
        unsetenv(variable);
    }
}
