// Records that wait for a log file that cannot be written, on real files: a
// folder in the log file's place, a data folder that is gone, a program
// stopped at each step of the write.

#include "output/log_file.h"
#include "output/log_line.h"
#include "output/log_paths.h"
#include "output/waiting_records.h"

#include <gtest/gtest.h>

#include "tests/support/folder_as_file.h"
#include "tests/support/temp_folder.h"

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace {

const std::string kHeader = std::string(kLogHeader) + "\r\n";
// Lines as a spreadsheet may need them: a quoted line break, separators, an
// empty record of the template layout.
const WaitingRecord kFirst{0, "15/12/2569,09:30,\"1 2345 67890 12 1\",นาย,สมชาย"};
const WaitingRecord kSecond{0, "15/12/2569,09:31,\"ห้อง\r\n3\",;:\t\"\""};
const WaitingRecord kThird{0, ""};

class WaitingRecordsTest : public ::testing::Test {
protected:
    TempFolder Data;
    std::filesystem::path Settings = Data.Path() / "koraven.INI";
    std::filesystem::path LogFolder = LogFolderFor(Data.Path().string());
    std::filesystem::path Log = LogFileIn(LogFolder);
    std::filesystem::path Waiting = Log.string() + ".waiting";

    WaitingRecords Records() const { return WaitingRecords(Settings.string() + ".waiting"); }

    // A folder in the log file's place: even root cannot write it as a file.
    void RefuseTheLog() {
        std::filesystem::create_directories(LogFolder);
        if (std::filesystem::exists(Log)) {
            std::filesystem::rename(Log, Log.string() + ".kept");
        }
        std::filesystem::create_directory(Log);
    }
    void LetTheLogGo() {
        std::filesystem::remove(Log);
        if (std::filesystem::exists(Log.string() + ".kept")) {
            std::filesystem::rename(Log.string() + ".kept", Log);
        }
    }

    std::vector<std::filesystem::path> SpareFiles() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(Data.Path())) {
            if (entry.path().filename().string().starts_with("koraven.INI.waiting.")) {
                files.push_back(entry.path());
            }
        }
        return files;
    }
};

std::string Lines(const std::vector<WaitingRecord>& records) {
    std::string lines;
    for (const WaitingRecord& record : records) {
        lines += record.Line + "\r\n";
    }
    return lines;
}

} // namespace

TEST(WaitingFileFormat, KeepsEveryRecordWholeAndIgnoresABlockCutShort) {
    const std::string file = WaitingFileStart("/data/KORAVEN/Data.txt") + RecordBlock(kFirst) +
                             RecordBlock(kSecond) + RecordBlock(kThird) + RecordBlock({1, "a;b;"});
    const WaitingContent whole = ParseWaitingFile(file);
    EXPECT_EQ(whole.LogFile, "/data/KORAVEN/Data.txt");
    EXPECT_EQ(whole.Records, (std::vector<WaitingRecord>{kFirst, kSecond, kThird, {1, "a;b;"}}));
    EXPECT_EQ(whole.WholeSize, file.size());
    for (std::size_t cut = 1; cut < RecordBlock(kSecond).size(); ++cut) {
        const std::string left =
            WaitingFileStart("/d") + RecordBlock(kFirst) + RecordBlock(kSecond).substr(0, cut);
        const WaitingContent content = ParseWaitingFile(left);
        ASSERT_TRUE(content.Readable) << cut;
        EXPECT_EQ(content.Records, std::vector<WaitingRecord>{kFirst}) << cut;
        EXPECT_EQ(content.WholeSize, (WaitingFileStart("/d") + RecordBlock(kFirst)).size());
    }
    EXPECT_FALSE(ParseWaitingFile("a file of someone else's\n").Readable);
    EXPECT_FALSE(ParseWaitingFile(WaitingFileStart("/d") + "something new\n").Readable);
}

TEST_F(WaitingRecordsTest, RecordsWaitWhileTheLogIsRefusedAndFollowInOrderWithTheNext) {
    WaitingRecords records = Records();
    RefuseTheLog();
    WaitingState state = records.Add(LogFolder, kFirst);
    EXPECT_EQ(state.Waiting, 1U);
    EXPECT_EQ(state.InMemoryOnly, 0U);
    EXPECT_FALSE(state.Held);
    ASSERT_TRUE(state.Reason);
    EXPECT_EQ(WaitingText(state), "Data.txt cannot be written now (Cannot write the log file " +
                                      Log.string() + ": " + FolderAsFileReason(Log) +
                                      "): 1 record waits to be written.");
    state = records.Add(LogFolder, kSecond);
    EXPECT_EQ(state.Waiting, 2U);
    EXPECT_EQ(records.Retry(LogFolder).Waiting, 2U);
    EXPECT_TRUE(std::filesystem::is_directory(Log));

    LetTheLogGo();
    // The next record goes behind those that waited.
    state = records.Add(LogFolder, kThird);
    EXPECT_EQ(state.Waiting, 0U);
    EXPECT_EQ(state.Written, 2U);
    EXPECT_EQ(ReadBytes(Log), kHeader + Lines({kFirst, kSecond, kThird}));
    EXPECT_FALSE(std::filesystem::exists(Waiting));
}

TEST_F(WaitingRecordsTest, ARetryWritesThemByteForByteAsTheyWouldHaveBeen) {
    const struct {
        std::string Before; // the log file before, if any
        std::vector<WaitingRecord> Records;
    } cases[] = {
        {"", {kFirst, kSecond}},                 // a new file of the default layout
        {"", {{1, "a;b;"}, {0, "c,d"}}},         // the first record's type decides the header
        {kHeader + "old\r\n", {kFirst, kThird}}, // an existing file gets no header
        {kHeader + "cut sho", {kSecond}},        // a cut last line is ended first
        {"\xE0\xB8\xA7\xE0", {kFirst}},          // a part of the header: the whole header
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(LogFolder);
        std::filesystem::create_directories(LogFolder);
        if (!c.Before.empty()) {
            WriteBytes(Log, c.Before);
        }
        TempFolder direct;
        const std::filesystem::path directFolder = LogFolderFor(direct.Path().string());
        std::filesystem::create_directories(directFolder);
        if (!c.Before.empty()) {
            WriteBytes(LogFileIn(directFolder), c.Before);
        }
        WaitingRecords records = Records();
        RefuseTheLog();
        for (const WaitingRecord& record : c.Records) {
            records.Add(LogFolder, record);
            ASSERT_FALSE(writeLogFile(directFolder, record.Line, record.LogStyle));
        }
        LetTheLogGo();
        const WaitingState state = records.Retry(LogFolder);
        EXPECT_EQ(state.Waiting, 0U);
        EXPECT_EQ(state.Written, c.Records.size());
        EXPECT_EQ(ReadBytes(Log), ReadBytes(LogFileIn(directFolder))) << c.Before;
    }
}

// A program stopped at any step of writing what waited: the next start writes
// each record exactly once.
TEST_F(WaitingRecordsTest, AProgramStoppedWhileWritingThemWritesEachOnceAtTheNextStart) {
    const std::string old = kHeader + Lines({kFirst});
    const std::string start = WaitingFileStart(Log) + RecordBlock(kFirst) + RecordBlock(kSecond);
    const struct {
        const char* Moment;
        std::optional<std::string> LogBefore;
        std::string WaitingFile;
    } cases[] = {
        // The same holder read twice in a minute: the same line is already
        // there, before the size the write names.
        {"before the write", old, start + WritingBlock(old.size())},
        {"after the write", old + Lines({kFirst, kSecond}), start + WritingBlock(old.size())},
        {"after a write that ended a cut line", old + "cut\r\n" + Lines({kFirst, kSecond}),
         start + WritingBlock(old.size() + 3)},
        {"after the write to a new file", kHeader + Lines({kFirst, kSecond}),
         start + WritingBlock(std::nullopt)},
        {"before the write to a new file", std::nullopt, start + WritingBlock(std::nullopt)},
        {"after a failed write was taken back", old,
         start + WritingBlock(old.size()) + std::string(kNotWrittenBlock)},
        {"after the write, and more waited", old + Lines({kFirst, kSecond}),
         start + WritingBlock(old.size()) + RecordBlock(kThird)},
        {"as it said written", old + Lines({kFirst, kSecond}),
         start + WritingBlock(old.size()) + std::string(kWrittenBlock)},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(LogFolder);
        std::filesystem::create_directories(LogFolder);
        if (c.LogBefore) {
            WriteBytes(Log, *c.LogBefore);
        }
        WriteBytes(Waiting, c.WaitingFile);
        const std::string logAtStart = c.LogBefore.value_or(kHeader);
        const bool wereWritten = logAtStart.ends_with(Lines({kFirst, kSecond}));
        const bool thirdWaited = c.WaitingFile.find(RecordBlock(kThird)) != std::string::npos;
        const std::string expected = logAtStart + (wereWritten ? "" : Lines({kFirst, kSecond})) +
                                     (thirdWaited ? Lines({kThird}) : "");

        WaitingRecords records = Records();
        const WaitingState state = records.Retry(LogFolder);
        EXPECT_EQ(state.Waiting, 0U) << c.Moment;
        EXPECT_EQ(ReadBytes(Log), expected) << c.Moment;
        EXPECT_FALSE(std::filesystem::exists(Waiting)) << c.Moment;
    }
}

// The data folder is gone (a memory stick pulled out, a share lost): the
// records wait beside the settings file, and go to the data folder's log once
// it is back, also for a program started later.
TEST_F(WaitingRecordsTest, WithTheDataFolderGoneTheyWaitBesideTheSettingsFile) {
    const std::filesystem::path stick = Data.Path() / "stick";
    const std::filesystem::path stickLog = LogFolderFor(stick.string());
    {
        WaitingRecords records = Records();
        EXPECT_EQ(records.Add(stickLog, kFirst).Waiting, 1U);
        const WaitingState state = records.Add(stickLog, kSecond);
        EXPECT_EQ(state.Waiting, 2U);
        EXPECT_EQ(state.InMemoryOnly, 0U);
    }
    ASSERT_EQ(SpareFiles().size(), 1U);
    std::filesystem::create_directory(stick);
    // A program started on another data folder still writes them.
    WaitingRecords records = Records();
    const WaitingState state = records.Retry(LogFolder);
    EXPECT_EQ(state.Written, 2U);
    EXPECT_EQ(ReadBytes(LogFileIn(stickLog)), kHeader + Lines({kFirst, kSecond}));
    EXPECT_TRUE(SpareFiles().empty());
    EXPECT_FALSE(std::filesystem::exists(Log));
}

// With no file to take them, they wait in memory, say so, and still go in
// order once a place can take them.
TEST_F(WaitingRecordsTest, WithNoFileToTakeThemTheyWaitInMemoryAndSaySo) {
    const std::filesystem::path stick = Data.Path() / "stick";
    const std::filesystem::path stickLog = LogFolderFor(stick.string());
    WriteBytes(Data.Path() / "not a folder", "");
    WaitingRecords records((Data.Path() / "not a folder" / "koraven.INI.waiting").string());
    records.Add(stickLog, kFirst);
    const WaitingState state = records.Add(stickLog, kSecond);
    EXPECT_EQ(state.Waiting, 2U);
    EXPECT_EQ(state.InMemoryOnly, 2U);
    EXPECT_NE(WaitingText(state).find("2 records wait to be written. 2 of them are kept in "
                                      "memory only"),
              std::string::npos)
        << WaitingText(state);
    std::filesystem::create_directory(stick);
    EXPECT_EQ(records.Add(stickLog, kThird).Written, 2U);
    EXPECT_EQ(ReadBytes(LogFileIn(stickLog)), kHeader + Lines({kFirst, kSecond, kThird}));
}

// Programs that write the same waiting file at once (a window and a read from
// the command line) each write what waits there once in all.
TEST_F(WaitingRecordsTest, ProgramsThatWriteThemAtOnceWriteEachOnce) {
    RefuseTheLog();
    std::vector<WaitingRecord> waited;
    {
        WaitingRecords records = Records();
        for (int index = 0; index < 40; ++index) {
            waited.push_back({0, "record " + std::to_string(index)});
            records.Add(LogFolder, waited.back());
        }
    }
    LetTheLogGo();
    // Each writer opens and locks the file on its own, as a program of its own
    // would: the lock is the file's, not the process's.
    std::atomic<int> finished{0};
    std::vector<std::thread> programs;
    for (int program = 0; program < 4; ++program) {
        programs.emplace_back([&] {
            WaitingRecords records = Records();
            if (records.Retry(LogFolder).Waiting == 0) {
                ++finished;
            }
        });
    }
    for (std::thread& program : programs) {
        program.join();
    }
    EXPECT_EQ(finished, 4);
    EXPECT_EQ(ReadBytes(Log), kHeader + Lines(waited));
}

TEST(WaitingTexts, SayWhyHowManyAndWhenTheyAreWritten) {
    WaitingState held;
    held.Waiting = 2;
    held.Held = true;
    EXPECT_EQ(WaitingText(held), "Data.txt is open in another program: 2 records wait to be "
                                 "written.");
    held.Waiting = 1;
    EXPECT_EQ(WaitingText(held), "Data.txt is open in another program: 1 record waits to be "
                                 "written.");
    EXPECT_EQ(WrittenText(1), "The record that waited is written to Data.txt.");
    EXPECT_EQ(WrittenText(3), "The 3 records that waited are written to Data.txt.");
}
