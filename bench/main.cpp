// Performance figures of the whole program against the real PC/SC service
// with the virtual readers, under a private X server:
//   bench_program [--quick] [--reads N] [startup] [read] [read-quick] [read-service]
//                 [idle] [memory] [memory-quick]
// (all when none is named; --reads N sets the reads of the memory
// benchmarks; memory-quick reads 3500 times with the quick read,
// past the read that fills the log panel). Prints the details of each, then
// a table. Needs the vpcd readers to itself: it will not start while a test program runs.

#include "bench/benches.h"
#include "tests/support/pcsc_service.h"
#include "tests/support/x_server.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace {

bool TestProgramRuns() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "cmdline");
        std::string command;
        std::getline(in, command, '\0');
        if (command.find("_tests") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The readers are shared with the tests: wait until no test program runs.
void WaitWhileTestsRun() {
    for (bool told = false; TestProgramRuns(); told = true) {
        if (!told) {
            std::puts("waiting: a test program uses the virtual readers");
        }
        Settle(5000);
    }
}

void PrintTable(const std::vector<Row>& rows) {
    std::printf("\n| figure | measured | goal | met |\n|---|---|---|---|\n");
    for (const auto& row : rows) {
        std::printf("| %s | %s | %s | %s |\n", row.figure.c_str(), row.measured.c_str(),
                    row.goal.c_str(), row.met ? "yes" : "NO");
    }
}

} // namespace

int main(int argc, char* argv[]) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::set<std::string> wanted;
    bool quick = false;
    int memoryReads = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick") {
            quick = true;
        } else if (arg == "--reads" && i + 1 < argc) {
            memoryReads = std::max(2, std::atoi(argv[++i]));
        } else {
            wanted.insert(arg);
        }
    }
    WaitWhileTestsRun();
    std::string why;
    if (!pcsc_service::EnsureRunning(why)) {
        std::printf("no PC/SC service: %s\n", why.c_str());
        return 1;
    }
    XServer display;
    if (!display.Running()) {
        std::puts("could not start Xvfb");
        return 1;
    }
    const std::string work =
        std::filesystem::temp_directory_path() / ("koraven-bench-" + std::to_string(getpid()));
    const std::map<std::string, std::function<std::vector<Row>(const std::string&)>> benches{
        {"startup", [&](const std::string& f) { return BenchStartup(f, quick ? 2 : 5); }},
        {"read", [&](const std::string& f) { return BenchReadTime(f, quick ? 1 : 5, 9600); }},
        {"read-quick",
         [&](const std::string& f) { return BenchReadTime(f, quick ? 1 : 5, 9600, "", true); }},
        {"read-service",
         [&](const std::string& f) {
             return BenchReadTime(f, quick ? 1 : 5, 9600, "[SERVICE]\nENABLED=1\nPORT=47812\n");
         }},
        {"idle", [&](const std::string& f) { return BenchIdle(f, quick ? 5 : 60); }},
        {"memory",
         [&](const std::string& f) {
             return BenchMemory(f, memoryReads > 0 ? memoryReads : quick ? 5 : 100);
         }},
        {"memory-quick", [&](const std::string& f) {
             return BenchMemory(f, memoryReads > 0 ? memoryReads : quick ? 5 : 3500, true);
         }}};
    std::vector<Row> rows;
    for (const char* name :
         {"startup", "read", "read-quick", "read-service", "idle", "memory", "memory-quick"}) {
        if (wanted.empty() || wanted.count(name) != 0) {
            WaitWhileTestsRun();
            std::filesystem::create_directories(work + "/" + name);
            const auto more = benches.at(name)(work + "/" + name);
            rows.insert(rows.end(), more.begin(), more.end());
        }
    }
    PrintTable(rows);
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return 0;
}
