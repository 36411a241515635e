#include "tests/support/x_server.h"

#include "tests/support/process.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

bool SocketExists(int display) {
    struct stat info {};
    return stat(("/tmp/.X11-unix/X" + std::to_string(display)).c_str(), &info) == 0;
}

} // namespace

XServer::XServer() {
    int display = 90 + static_cast<int>(getpid() % 100);
    while (SocketExists(display)) {
        ++display;
    }
    DisplayName = ":" + std::to_string(display);
    // KORAVEN_TEST_SCREEN gives another screen, as WIDTHxHEIGHTxDEPTH.
    const char* screen = std::getenv("KORAVEN_TEST_SCREEN");
    ServerPid = SpawnProcess({"Xvfb", DisplayName, "-screen", "0",
                              screen != nullptr ? screen : "1024x768x24", "-nolisten", "tcp"});
    for (int i = 0; i < 200 && !SocketExists(display); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (!SocketExists(display)) {
        StopProcess(ServerPid);
        ServerPid = -1;
        return;
    }
    setenv("DISPLAY", DisplayName.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    ManagerPid = SpawnProcess({"icewm"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

XServer::~XServer() {
    // The manager is a client of the server, so it goes first.
    StopProcess(ManagerPid);
    StopProcess(ServerPid);
}
