// A day at a busy counter: many reads of the virtual card in automatic
// mode in one run, each card put in, read and pulled out again. A read takes
// about 2.5 s here; KORAVEN_SOAK_READS sets how many (100 unless set).

#include "tests/support/card_swap.h"
#include "tests/support/virtual_card.h"
#include "tests/windows/main_window_fixture.h"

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
    return reads != nullptr ? std::max(1, std::atoi(reads)) : 100;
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
        Control<QPlainTextEdit>("LogMemo")->clear();
    }
    EXPECT_EQ(Records(logFile), std::size_t(reads));
    const long growth = ResidentKb() - memoryAfterWarmUp;
    std::printf("soak: %d reads, resident memory after read 20: %ld kB, growth since: %ld kB\n",
                reads, memoryAfterWarmUp, growth);
    EXPECT_LT(growth, 8 * 1024) << "memory grows with the reads";
}

// Two holders take turns, each card swapped for the other while its form is
// still being typed: every read is typed and recorded once, in turn.
TEST_F(MainWindowTest, AlternatingCardsSwappedDuringTheTypingGiveOneRecordEachInTurn) {
    WriteSettings("[MAIN]\r\nAUTORUN=1\r\nAUTOSAVE=1\r\n[CONFIG]\r\nPATH=" + DataPath() +
                  "\r\nTEMPLATE=1\r\nAUTOFILL=1\r\n[TEMPLATE]\r\nTEMPLATE1="
                  "CID;[TAB];TNAME;[TAB];TLAST;[TAB];ENAME;[TAB];ELAST;[TAB];CARDNO;\r\n");
    Open();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Window->IsFillFormMode(); }));
    std::vector<CardReadPtr> finished;
    QObject::connect(&Window->Engine(), &ReadingEngine::ReadFinished,
                     [&](CardReadPtr read) { finished.push_back(read); });
    const std::array<std::pair<std::string, std::string>, 2> holders{
        {{"somchai", "3409900123451"}, {"malee", "3100500456783"}}};
    constexpr int kReads = 30;

    auto first = std::make_unique<VirtualCard>(holders[0].first);
    VirtualCard* inReader = first.get();
    std::vector<std::unique_ptr<CardSwap>> swaps;
    for (int read = 0; read + 1 < kReads; ++read) {
        const std::string& cid = holders[read % 2].second;
        const auto typing = [&, read, cid] {
            const CardReadPtr shown = Window->ShownRead();
            return Window->Engine().IsReading() && finished.size() == std::size_t(read) && shown &&
                   shown->Record.CID == cid;
        };
        swaps.push_back(std::make_unique<CardSwap>(Window.get(), typing, *inReader,
                                                   holders[(read + 1) % 2].first));
        ASSERT_TRUE(RunEventLoopUntil([&] { return swaps.back()->Swapped(); }, 30000))
            << "read " << read + 1 << "\n"
            << Log();
        inReader = &swaps.back()->NewCard();
    }
    ASSERT_TRUE(RunEventLoopUntil([&] { return finished.size() == std::size_t(kReads); }, 30000))
        << Log();

    std::vector<std::string> expected;
    for (int read = 0; read < kReads; ++read) {
        expected.push_back("\"" + holders[read % 2].second + "\"");
        EXPECT_TRUE(finished[read]->IsComplete()) << "read " << read + 1;
        EXPECT_EQ(finished[read]->Record.CID, holders[read % 2].second) << "read " << read + 1;
    }
    std::ifstream log(DataPath() + "/KORAVEN/Data.txt", std::ios::binary);
    std::vector<std::string> recorded;
    std::string line;
    std::getline(log, line); // the header
    while (std::getline(log, line)) {
        recorded.push_back(line.substr(line.find(',', line.find(',') + 1) + 1, 15));
    }
    EXPECT_EQ(recorded, expected);
}
