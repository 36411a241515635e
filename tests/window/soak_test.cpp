// A day at a busy counter: many reads of the virtual card in automatic
// mode in one run, each card put in, read and pulled out again. A read takes
// about 2.5 s here; KORAVEN_SOAK_READS sets how many (1000 unless set).

#include "main_window_fixture.h"
#include "virtual_card.h"

#include <fstream>

namespace {

// Resident memory of this process in kB.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

int Reads() {
    const char* reads = std::getenv("KORAVEN_SOAK_READS");
    return reads != nullptr ? std::max(1, std::atoi(reads)) : 1000;
}

std::size_t Records(const std::string& logFile) {
    std::ifstream file(logFile, std::ios::binary);
    std::size_t lines = 0;
    std::string line;
    while (std::getline(file, line)) {
        ++lines;
    }
    return lines > 0 ? lines - 1 : 0; // the header
}

} // namespace

TEST_F(MainWindowTest, ManyReadsGiveAsManyRecordsInTheSameMemory) {
    WriteSettings("[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\n[CONFIG]\r\nPATH=" + DataPath() + "\r\n");
    Open();
    const std::string logFile = DataPath() + "/KORAVEN/Data.txt";
    const int reads = Reads();
    VirtualCard card("somchai");
    long memoryAfterWarmUp = 0;
    for (int read = 1; read <= reads; ++read) {
        if (read > 1) {
            card.Insert();
        }
        ASSERT_TRUE(RunEventLoopUntil([&] { return Records(logFile) == std::size_t(read); }))
            << "read " << read << "\n"
            << Log();
        card.Pull();
        ASSERT_TRUE(RunEventLoopUntil([&] { return Panel(1) == "No Card"; })) << "read " << read;
        if (read == std::min(reads, 20)) {
            memoryAfterWarmUp = ResidentKb();
        }
        // The log panel keeps every line of the session by design; emptied
        // here so that the figure is the memory of everything else.
        Window->ui.LogMemo->clear();
    }
    EXPECT_EQ(Records(logFile), std::size_t(reads));
    const long growth = ResidentKb() - memoryAfterWarmUp;
    std::printf("soak: %d reads, resident memory after read 20: %ld kB, growth since: %ld kB\n",
                reads, memoryAfterWarmUp, growth);
    EXPECT_LT(growth, 8 * 1024) << "memory grows with the reads";
}
