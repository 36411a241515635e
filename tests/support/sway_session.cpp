/*
 * Starts a headless sway under a system account of its own and asks it about its windows. The
 * constructor makes the account and the runtime folder, writes the config, spawns sway and waits
 * for its two sockets. Their paths then steer the rest: the Wayland socket goes into the
 * environment that AsUser builds, the IPC socket into the queries of NativeWindowFocused. The
 * destructor takes process, folder and account down in that order.
 */
#include "tests/support/sway_session.h"

#include "tests/support/process.h"
#include "tests/support/qt_wait.h"
#include "tests/support/temp_folder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

const char* const kUser = "koraven-sway";

// Blocks until the program ends. One that can't be started or crashes gives a negative result, so
// it counts as false too.
bool Run(const QString& program, const QStringList& arguments) {
    return QProcess::execute(program, arguments) == 0;
}

// The first file in the folder whose name begins so, and is no lock file.
std::string FileStartingWith(const std::string& folder, const std::string& start) {
    // With an error code, a folder that can't be opened gives no entries, and the result is empty
    // instead of an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The lock file wayland-1.lock lies beside the socket wayland-1 and has the same
        // beginning.
        if (name.rfind(start, 0) == 0 && !name.ends_with(".lock")) {
            return entry.path().string();
        }
    }
    return {};
}

bool HasFocusedNativeWindow(const QJsonObject& node, const QString& title) {
    if (node.value("name").toString() == title && node.value("shell").toString() == "xdg_shell" &&
        node.value("focused").toBool()) {
        return true;
    }
    // Sway keeps tiled and floating children in separate arrays. A missing array reads as empty,
    // which ends the recursion at a leaf.
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(children).toArray()) {
            if (HasFocusedNativeWindow(child.toObject(), title)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

SwaySession::SwaySession() {
    // The result is not checked: if the account is left from an earlier run, useradd fails and
    // getpwnam still finds it.
    Run("useradd", {"--system", "--no-create-home", kUser});
    const passwd* account = getpwnam(kUser);
    if (account == nullptr) {
        return;
    }
    User = account->pw_uid;
    Group = account->pw_gid;
    std::string pattern = "/tmp/koraven-sway-XXXXXX";
    Runtime = ::mkdtemp(pattern.data());
    // Sway creates its sockets here under its own user id, so the folder must be its own before it
    // starts.
    if (chown(Runtime.c_str(), User, Group) != 0 || chmod(Runtime.c_str(), 0700) != 0) {
        return;
    }
    WriteBytes(Runtime + "/config", "xwayland disable\n");
    // WaylandSocket is still empty here, so AsUser sets no WAYLAND_DISPLAY for sway itself. The
    // inner env adds the WLR variables after the outer one has emptied the environment.
    SwayPid = SpawnProcess(AsUser({"env", "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
                                   "WLR_RENDERER=pixman", "sway", "-c", Runtime + "/config"}));
    RunEventLoopUntil([this] {
        return !FileStartingWith(Runtime, "wayland-").empty() &&
               !FileStartingWith(Runtime, "sway-ipc.").empty();
    });
    WaylandSocket = FileStartingWith(Runtime, "wayland-");
    IpcSocket = FileStartingWith(Runtime, "sway-ipc.");
}

SwaySession::~SwaySession() {
    // The process goes first: userdel refuses an account that still has running processes.
    StopProcess(SwayPid);
    std::error_code ignored;
    std::filesystem::remove_all(Runtime, ignored);
    Run("userdel", {kUser});
}

std::vector<std::string> SwaySession::AsUser(const std::vector<std::string>& command) const {
    std::vector<std::string> line = {"setpriv",
                                     "--reuid=" + std::to_string(User),
                                     "--regid=" + std::to_string(Group),
                                     "--clear-groups",
                                     "env",
                                     "-i",
                                     "PATH=/usr/bin:/bin",
                                     "HOME=" + Runtime,
                                     "XDG_RUNTIME_DIR=" + Runtime,
                                     "GDK_BACKEND=wayland",
                                     "NO_AT_BRIDGE=1"};
    // Clients look the bare name up in XDG_RUNTIME_DIR, so a path ending in /wayland-1 is passed
    // as wayland-1.
    if (!WaylandSocket.empty()) {
        line.push_back("WAYLAND_DISPLAY=" +
                       std::filesystem::path(WaylandSocket).filename().string());
    }
    line.insert(line.end(), command.begin(), command.end());
    return line;
}

bool SwaySession::NativeWindowFocused(const std::string& title) const {
    return RunEventLoopUntil([&] {
        QProcess swaymsg;
        swaymsg.start("swaymsg", {"-s", QString::fromStdString(IpcSocket), "-t", "get_tree", "-r"});
        // Without usable JSON the object is empty, no window matches, and the poll counts as not
        // yet.
        swaymsg.waitForFinished();
        return HasFocusedNativeWindow(
            QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object(),
            QString::fromStdString(title));
    });
}
