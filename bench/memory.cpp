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

std::vector<Row> BenchMemory(const std::string& work, int reads) {
    std::printf("memory, %d reads\n", reads);
    Program program(work);
    if (program.Start() < 0) {
        return {{"memory", "program window not shown", "", false}};
    }
    Settle(1500);
    std::printf("  shown: peak %ld kB, resident %ld kB\n", program.PeakResidentKb(),
                program.ResidentKb());
    FolderWatch watch(program.LogFolder());
    VirtualCard card("somchai", pcsc_service::kPort0, "--trace " + work + "/trace.txt");
    long second = -1;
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
        if (i <= 3 || i % 10 == 0) {
            std::printf("  after read %3d: peak %ld kB, resident %ld kB\n", i, last,
                        program.ResidentKb());
        }
        PullAndSettle(card);
    }
    std::printf("  Data.txt lines: %ld\n", CountLines(program.LogFolder() + "/Data.txt"));
    return {{"peak resident after read 2 / " + std::to_string(reads),
             std::to_string(second) + " kB / " + std::to_string(last) + " kB",
             "read " + std::to_string(reads) + " <= read 2",
             done == reads && second > 0 && last <= second}};
}
