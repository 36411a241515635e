// Start-up: from starting the program's process to its main window mapped
// on the X server, without the splash window.

#include "bench/benches.h"
#include "bench/program.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

// Starts the program once per run, each time in a numbered folder of its own, and condenses the
// times into one result row. A negative time marks a failed start: it is printed but kept out of
// the median and the maximum, and the row then fails because fewer times than runs were collected.
std::vector<Row> BenchStartup(const std::string& work, int runs) {
    std::printf("start-up, %d starts\n", runs);
    std::vector<double> times;
    for (int i = 1; i <= runs; ++i) {
        const std::string folder = work + "/start" + std::to_string(i);
        std::filesystem::create_directories(folder);
        Program program(folder);
        const double seconds = program.Start();
        std::printf("  start %d: %.3f s\n", i, seconds);
        if (seconds >= 0) {
            times.push_back(seconds);
        }
        Settle(500);
    }
    const double worst = times.empty() ? -1 : *std::max_element(times.begin(), times.end());
    return {{"start-up to main window shown",
             Format("%.3f s median", Median(times)) + Format(", %.3f s max", worst), "< 0.5 s",
             static_cast<int>(times.size()) == runs && worst < 0.5}};
}
