// Memory: peak resident size of the program after the 2nd and after the
// last of many reads of the virtual card (insert, read with photo, pull).

#include "bench/benches.h"
#include "bench/folder_watch.h"
#include "bench/program.h"
#include "tests/support/pcsc_service.h"
#include "tests/support/virtual_card.h"

#include <cstdio>
#include <fstream>
#include <map>

namespace {

long CountLines(const std::string& file) {
    std::ifstream in(file);
    long lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    return lines;
}

// The log panel holds its last 10 000 lines, four a read: it grows until
// about read 2 500 and is full from then on.
constexpr int kReadsToFillTheLogPanel = 2600;

// A read that was not sampled looks up as -1, and the row then counts as not met. An empty goal
// switches the growth limit off. Otherwise growth may be at most 1024 kB: from 40 000 to 40 800 kB
// prints +800 and passes, to 41 100 kB prints +1100 and fails.
Row ResidentRow(const std::map<int, long>& resident, int from, int to, const std::string& goal,
                bool met) {
    const auto at = [&](int read) {
        const auto found = resident.find(read);
        return found == resident.end() ? -1L : found->second;
    };
    const long grown = at(to) - at(from);
    return {"resident after read " + std::to_string(from) + " / " + std::to_string(to),
            std::to_string(at(from)) + " kB / " + std::to_string(at(to)) + " kB (" +
                (grown >= 0 ? "+" : "") + std::to_string(grown) + " kB)",
            goal, met && at(from) > 0 && at(to) > 0 && (goal.empty() || grown <= 1024)};
}

} // namespace

std::vector<Row> BenchMemory(const std::string& work, int reads, bool quickRead) {
    std::printf("memory, %d reads%s\n", reads, quickRead ? ", quick read" : "");
    Program program(work, quickRead ? kQuickReadSettings : "");
    if (program.Start() < 0) {
        return {{"memory", "program window not shown", "", false}};
    }
    Settle(1500);
    std::printf("  shown: peak %ld kB, resident %ld kB\n", program.PeakResidentKb(),
                program.ResidentKb());
    // The watch exists before the card goes in, so that the file events of the first read are not
    // missed.
    FolderWatch watch(program.LogFolder());
    VirtualCard card("somchai", pcsc_service::kPort0, "--trace " + work + "/trace.txt");
    long second = -1;
    std::map<int, long> resident;
    long last = -1;
    int done = 0;
    for (int i = 1; i <= reads; ++i) {
        // Constructing the card has already put it in, so Insert is called only from the second
        // read on. A read without its photo ends the loop, which leaves done below reads and fails
        // the rows.
        if ((i > 1 && !card.Insert()) || AwaitRead(watch).photo < 0) {
            std::printf("  read %d did not finish\n", i);
            break;
        }
        ++done;
        // The peak is a high-water mark, so last <= second below means that no read after the 2nd
        // pushed it higher.
        last = program.PeakResidentKb();
        second = i == 2 ? last : second;
        // These are the reads that ResidentRow looks up below; with 3500 reads they are 100, 1000,
        // 2600 and 3500.
        if (i == 100 || i == 1000 || i == kReadsToFillTheLogPanel || i == reads) {
            resident[i] = program.ResidentKb();
        }
        if (i <= 3 || i % 10 == 0) {
            std::printf("  after read %3d: peak %ld kB, resident %ld kB\n", i, last,
                        program.ResidentKb());
        }
        PullAndSettle(card);
    }
    std::printf("  Data.txt lines: %ld\n", CountLines(program.LogFolder() + "/Data.txt"));
    std::vector<Row> rows{{"peak resident after read 2 / " + std::to_string(reads),
                           std::to_string(second) + " kB / " + std::to_string(last) + " kB",
                           "read " + std::to_string(reads) + " <= read 2",
                           done == reads && second > 0 && last <= second}};
    const bool allDone = done == reads;
    // 3500 reads give two rows, 100 to 1000 without a limit and 2600 to 3500 with one. 500 reads
    // give a single row from 100 to 500, and 100 or fewer give none.
    if (reads > kReadsToFillTheLogPanel) {
        rows.push_back(ResidentRow(resident, 100, 1000, "", allDone));
        rows.push_back(ResidentRow(resident, kReadsToFillTheLogPanel, reads,
                                   "within 1 MB once the log panel is full", allDone));
    } else if (reads > 100) {
        rows.push_back(ResidentRow(resident, 100, reads, "within 1 MB", allDone));
    }
    return rows;
}
