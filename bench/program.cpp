/*
 * Writes a settings file, launches the measured program with it, times the launch until the window
 * is mapped, and afterwards reads CPU and memory figures from /proc. The constructor prepares the
 * folder and the settings that the command line points to, so Start only has to spawn and wait.
 * Start also stores the process id on which the later figures and the stop in the destructor
 * depend. Before Start, or once the process is gone, the figures come back as -1.
 */
#include "bench/program.h"

#include "bench/vcard_trace.h"
#include "bench/window_watch.h"
#include "tests/support/process.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

long StatusKb(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // The colon keeps a key from matching a longer one that begins the same way. stol then
        // skips the blanks and stops before the unit, so "VmRSS:  51200 kB" gives 51200.
        if (line.rfind(key + ":", 0) == 0) {
            return std::stol(line.substr(key.size() + 1));
        }
    }
    return -1;
}

} // namespace

double ProcessCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold blanks or a ')', so fields are
    // counted from the last one.
    const auto end = text.rfind(')');
    if (end == std::string::npos) {
        return -1;
    }
    // After the command name: state, then fields 4 to 13, then utime and stime.
    std::istringstream fields(text.substr(end + 2));
    std::string skip;
    // Eleven words cover fields 3 to 13. The two after them are in clock ticks: at 100 ticks a
    // second, 250 + 50 give 3 s.
    for (int i = 0; i < 11; ++i) {
        fields >> skip;
    }
    double user = 0;
    double system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

Program::Program(const std::string& folder, const std::string& extraSettings)
    : Settings(folder + "/koraven.INI"), Log(folder + "/data/KORAVEN") {
    std::filesystem::create_directories(Log);
    std::ofstream ini(Settings);
    // The extra text lands behind the CONFIG section, so it has to open with a section heading of
    // its own.
    ini << "[MAIN]\nAUTORUN=1\nAUTOSAVE=1\nPICTURE=1\n[CONFIG]\nPATH=" << folder << "/data\n"
        << extraSettings;
}

Program::~Program() {
    StopProcess(Pid);
}

std::vector<std::string> Program::Command() const {
    std::vector<std::string> command;
    if (const char* wrapper = std::getenv("KORAVEN_BENCH_WRAPPER")) {
        std::istringstream words(wrapper);
        for (std::string word; words >> word;) {
            command.push_back(word);
        }
    }
    command.insert(command.end(), {KORAVEN_PROGRAM_PATH, "--no-splash", "--ini", Settings});
    return command;
}

double Program::Start() {
    // The watch is created before the program is spawned, so that a window mapped quickly is not
    // missed.
    WindowWatch watch;
    const long long start = MonotonicMicros();
    Pid = SpawnProcess(Command());
    const long long shown = watch.WaitForMapped("KORAVEN", 20000);
    return shown < 0 ? -1 : static_cast<double>(shown - start) / 1e6;
}

double Program::CpuSeconds() const {
    return ProcessCpuSeconds(Pid);
}

long Program::PeakResidentKb() const {
    return StatusKb(Pid, "VmHWM");
}

long Program::ResidentKb() const {
    return StatusKb(Pid, "VmRSS");
}
