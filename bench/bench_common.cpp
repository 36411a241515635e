/*
 * Holds the steps and small calculations that the benches share: waiting for a read's files,
 * pulling the card, formatting and taking medians.
 */
#include "bench/benches.h"

#include "bench/folder_watch.h"
#include "tests/support/pcsc_service.h"
#include "tests/support/virtual_card.h"

#include <algorithm>
#include <chrono>
#include <thread>

ReadTimes AwaitRead(FolderWatch& watch) {
    ReadTimes times;
    // A record that never comes costs 30 seconds and leaves -1, but the photo is still waited for
    // with its own limit.
    times.record = watch.WaitFor([](const std::string& name) { return name == "Data.txt"; }, 30000);
    times.photo =
        watch.WaitFor([](const std::string& name) { return EndsWith(name, ".jpg"); }, 60000);
    return times;
}

bool PullAndSettle(VirtualCard& card) {
    const bool pulled = card.Pull() && pcsc_service::WaitForCard(pcsc_service::kReader0, false);
    // Three passes of the program's 100 ms monitor, so that it sees the
    // removal before the next insertion.
    Settle(300);
    return pulled;
}

void Settle(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Takes a copy, so the caller's order survives the sort. An even count gives the upper middle
// value: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
