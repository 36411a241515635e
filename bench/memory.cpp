// Memory: peak resident size of the program after the 2nd and after the
// last of many reads of the virtual card (insert, read with photo, pull).

#include "bench/benches.h"
#include "bench/folder_watch.h"
#include "bench/program.h"
#include "tests/support/pcsc_service.h"
#include "tests/support/virtual_card.h"

#include <cstdio>
#include <fstream>

namespace {

long CountLines(const std::string& file) {
    std::ifstream in(file);
    long lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    return lines;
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
    FolderWatch watch(program.LogFolder());
    VirtualCard card("somchai", pcsc_service::kPort0, "--trace " + work + "/trace.txt");
    long second = -1;
    long hundredth = -1;
    long last = -1;
    int done = 0;
    for (int i = 1; i <= reads; ++i) {
        if ((i > 1 && !card.Insert()) || AwaitRead(watch).photo < 0) {
            std::printf("  read %d did not finish\n", i);
            break;
        }
        ++done;
        last = program.PeakResidentKb();
        second = i == 2 ? last : second;
        hundredth = i == 100 ? program.ResidentKb() : hundredth;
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
    if (reads > 100) {
        const long resident = program.ResidentKb();
        rows.push_back({"resident after read 100 / " + std::to_string(reads),
                        std::to_string(hundredth) + " kB / " + std::to_string(resident) + " kB",
                        "within 1 MB",
                        done == reads && hundredth > 0 && resident - hundredth <= 1024});
    }
    return rows;
}
