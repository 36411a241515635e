/*
 * Finds, starts and stops the pcscd of this process's pool, judging it by its pid file and by the
 * readers it lists. The pool number settles the run folder and the socket before main begins, and
 * the later calls rely on that. Starting and stopping only trigger a change; polling every 50 ms
 * then waits for its effect.
 */
#include "tests/support/pcsc_service.h"

#include "pcsc/reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <thread>

namespace pcsc_service {
namespace {

bool Lists(const std::vector<std::string>& readers, const std::string& name) {
    return std::find(readers.begin(), readers.end(), name) != readers.end();
}

bool HasBothReaders() {
    const auto readers = ListReaders();
    return Lists(readers, kReader0) && Lists(readers, kReader1);
}

// The condition is tested before the clock, so it gets at least one try even with a limit of zero;
// a slow condition can overrun the limit.
template <typename Condition> bool WaitFor(Condition condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The service outlives the test that starts it: it must not keep the test's
// open files, such as the lock that runs tests one at a time on the shared
// readers (flock), which it would then hold until it ends.
void CloseFilesOnExec() {
    std::error_code error;
    // Marks the files instead of closing them, since this process goes on using them and holding
    // its locks. Descriptors 0 to 2 stay inherited.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        if (fd > 2) {
            fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
        }
    }
}

std::string RunFolder() {
    return Pool() == 0 ? std::string("/run/pcscd")
                       : "/tmp/koraven-pcsc-pool-" + std::to_string(Pool()) + "/run";
}

// Before any PC/SC call of the process: the library takes the service's
// socket once.
[[maybe_unused]] const int kJoined = [] {
    if (Pool() != 0) {
        setenv("PCSCLITE_CSOCK_NAME", (RunFolder() + "/pcscd.comm").c_str(), 1);
    }
    return Pool();
}();

pid_t RunningPid() {
    std::ifstream file(RunFolder() + "/pcscd.pid");
    pid_t pid = 0;
    // A pid file can outlast its service; signal 0 delivers nothing but fails for a pid that is
    // gone.
    if (!(file >> pid) || pid <= 0 || kill(pid, 0) != 0) {
        return 0;
    }
    return pid;
}

} // namespace

int Pool() {
    // Static initialisers such as kJoined and the port constants call this before main; a local
    // static is ready at the first call, whatever their order.
    static const int pool = [] {
        const char* chosen = std::getenv("KORAVEN_PCSC_POOL");
        // "2" gives pool 2, hence ports 35967 and 35968; text without a number and negative values
        // give 0.
        return chosen != nullptr ? std::max(std::atoi(chosen), 0) : 0;
    }();
    return pool;
}

std::vector<std::string> ListReaders() {
    TPCSCRaw raw;
    std::vector<std::string> readers;
    SCARDCONTEXT context = 0;
    if (!raw.Load() || raw.EstablishContext(scard::SCOPE_SYSTEM, nullptr, nullptr, &context) != 0) {
        return readers;
    }
    ListReaderNamesOnce(raw, context, readers);
    raw.ReleaseContext(context);
    return readers;
}

bool EnsureRunning(std::string& why) {
    if (HasBothReaders()) {
        return true;
    }
    if (RunningPid() == 0) {
        const std::string command =
            "bash " KORAVEN_START_PCSCD " " + std::to_string(Pool()) + " >/dev/null 2>&1";
        CloseFilesOnExec();
        if (std::system(command.c_str()) != 0) {
            why = "could not start pcscd with \"" + command + "\"";
            return false;
        }
    }
    // A service that already runs but lacks a reader is not restarted, only given the same 10 s to
    // list both.
    if (!WaitFor(HasBothReaders, std::chrono::seconds(10))) {
        why = "pcscd does not list \"" + kReader0 + "\" and \"" + kReader1 +
              "\" (is vsmartcard-vpcd installed?)";
        return false;
    }
    return true;
}

void Stop() {
    const pid_t pid = RunningPid();
    if (pid == 0) {
        return;
    }
    if (kill(pid, SIGTERM) != 0 && geteuid() != 0) {
        (void)std::system(("sudo -n kill " + std::to_string(pid)).c_str());
    }
    WaitFor([] { return RunningPid() == 0; }, std::chrono::seconds(10));
}

bool WaitForCard(const std::string& reader, bool present) {
    TPCSCRaw raw;
    if (!raw.Load()) {
        return false;
    }
    TPCSCReader probe(reader, raw);
    return WaitFor(
        [&] {
            probe.UpdateStatus();
            // Any state other than the one asked for, an error included, keeps the wait going.
            return probe.State == (present ? rsAvailable : rsNoCard);
        },
        std::chrono::seconds(10));
}

} // namespace pcsc_service
