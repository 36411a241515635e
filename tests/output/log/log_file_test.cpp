#include "output/log_file.h"
#include "output/log_line.h"
#include "output/log_paths.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "tests/support/unix_modes.h"

namespace {

const std::string kHeader = std::string(kLogHeader);

// Members are initialised in the order of declaration: LogFolder needs Data, and Log needs
// LogFolder. GoogleTest builds a new fixture for each test, so each starts without a log, and the
// log folder itself does not exist yet either.
class LogFile : public ::testing::Test {
protected:
    TempFolder Data;
    std::filesystem::path LogFolder = LogFolderFor(Data.Path().string());
    std::filesystem::path Log = LogFileIn(LogFolder);
};

TEST_F(LogFile, ANewFileUnderLogType0StartsWithTheHeader) {
    // The outcome is empty on success and holds a message on failure, hence ASSERT_FALSE for a
    // write that must work.
    ASSERT_FALSE(writeLogFile(LogFolder, "a,b", 0));
    ASSERT_FALSE(writeLogFile(LogFolder, "c,d", 0));
    EXPECT_EQ(ReadBytes(Log), kHeader + "\r\na,b\r\nc,d\r\n");
}

TEST_F(LogFile, ADefaultLayoutUnderAnOutOfRangeLogTypeAlsoGetsTheHeader) {
    for (int logStyle : {-1, 2}) {
        // Without this the second log type would find the file of the first and append to it, and
        // no header would be due.
        std::filesystem::remove(Log);
        ASSERT_FALSE(writeLogFile(LogFolder, "a,b", logStyle));
        EXPECT_EQ(ReadBytes(Log), kHeader + "\r\na,b\r\n") << logStyle;
    }
}

TEST_F(LogFile, LogType1NeverWritesTheHeader) {
    ASSERT_FALSE(writeLogFile(LogFolder, "a;b;", 1));
    // An empty record is still a record and leaves an empty line.
    ASSERT_FALSE(writeLogFile(LogFolder, "", 1));
    EXPECT_EQ(ReadBytes(Log), "a;b;\r\n\r\n");
}

TEST_F(LogFile, AnExistingFileGetsNoHeaderEvenUnderLogType0) {
    // The first line stays the first line: a header is not put in later, above or below records
    // that are already there.
    ASSERT_FALSE(writeLogFile(LogFolder, "written under type 1;", 1));
    ASSERT_FALSE(writeLogFile(LogFolder, "x", 0));
    EXPECT_EQ(ReadBytes(Log), "written under type 1;\r\nx\r\n");
}

// A program stopped right after creating the file left it empty, or with a
// part of its header: the next record brings the whole header first. A
// record cut short at the end of a file with its header is finished with a
// line end. (Other files are appended to as they are.)
TEST_F(LogFile, AFileLeftBeforeItsHeaderWasWholeGetsTheHeader) {
    // The second row is the start of a header cut inside a character: two whole Thai characters of
    // three bytes each, then two bytes of a third. It is replaced, not continued. Under log type 1
    // an empty file just receives the record.
    const struct {
        const char* Left;
        int LogStyle;
        std::string Expected;
    } cases[] = {
        {"", 0, kHeader + "\r\nx\r\n"},
        {"\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8", 0, kHeader + "\r\nx\r\n"},
        {"", 1, "x\r\n"},
        {"cut short", 1, "cut short\r\nx\r\n"},
    };
    for (const auto& c : cases) {
        std::filesystem::create_directories(LogFolder);
        WriteBytes(Log, c.Left);
        ASSERT_FALSE(writeLogFile(LogFolder, "x", c.LogStyle));
        EXPECT_EQ(ReadBytes(Log), c.Expected) << c.Left << " " << c.LogStyle;
    }
    WriteBytes(Log, kHeader + "\r\na,b\r\nc,");
    ASSERT_FALSE(writeLogFile(LogFolder, "x", 0));
    EXPECT_EQ(ReadBytes(Log), kHeader + "\r\na,b\r\nc,\r\nx\r\n");
}

TEST_F(LogFile, SemicolonRecordsFollowACommaHeader) {
    ThaiNationalID card;
    card.CID = "1234567890123";
    LogLineSettings settings;
    settings.Separator = ";";
    settings.DataFolder = Data.Path().string();
    ASSERT_FALSE(writeLogFile(LogFolder, buildLogLine(card, settings, false), 0));
    const std::string text = ReadBytes(Log);
    // Skips the header and its CR LF, leaving only the record to count in.
    const std::string record = text.substr(kHeader.size() + 2);
    // 31 commas make 32 header columns, the last for the photo. The record is built without the
    // photo, so it has 31 values and 30 separators. The header keeps its commas whatever separator
    // the records use.
    EXPECT_EQ(std::count(kHeader.begin(), kHeader.end(), ','), 31);
    EXPECT_EQ(std::count(record.begin(), record.end(), ';'), 30);
    EXPECT_EQ(std::count(record.begin(), record.end(), ','), 0);
}

// What reading every line of the file and saving them all again with the
// record gives: any line end ends a line, and every line is saved with CR LF.
std::string LoadAndSave(const std::string& before, const std::string& record) {
    std::string after;
    std::string line;
    // Tells a last line without a line end from a finished one. After "a\r\n" nothing is open, so
    // no blank line is added; after "a\r\nb" the open "b" is saved with CR LF before the record.
    bool open = false;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const char c = before[i];
        if (c == '\r' || c == '\n') {
            after += line + "\r\n";
            line.clear();
            open = false;
            // CR LF counts as one line end. Without the skip, the LF would add an empty line.
            if (c == '\r' && i + 1 < before.size() && before[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += c;
            open = true;
        }
    }
    if (open) {
        after += line + "\r\n";
    }
    return after + record + "\r\n";
}

TEST_F(LogFile, AppendingGivesTheBytesOfLoadingAndSavingTheWholeFile) {
    std::filesystem::create_directory(LogFolder);
    // None of these is empty or a mere beginning of the header, so type 0 adds no header to them.
    for (const std::string& before :
         {std::string("\r\n"), std::string("a\r\n"), std::string("a\r\nb"), std::string("a"),
          kHeader + "\r\n1\r\n2\r\n"}) {
        WriteBytes(Log, before);
        ASSERT_FALSE(writeLogFile(LogFolder, "ใหม่,\"9\"", 0));
        EXPECT_EQ(ReadBytes(Log), LoadAndSave(before, "ใหม่,\"9\"")) << before;
    }
}

// Here the result differs from LoadAndSave: the byte order mark and the bare LF line ends stay,
// and only the new record ends with CR LF. Appending must not rewrite earlier lines.
TEST_F(LogFile, LinesOfAnotherEditorAreLeftAsTheyAre) {
    std::filesystem::create_directory(LogFolder);
    WriteBytes(Log, "\xEF\xBB\xBF"
                    "a\nb\n");
    ASSERT_FALSE(writeLogFile(LogFolder, "c", 0));
    EXPECT_EQ(ReadBytes(Log), "\xEF\xBB\xBF"
                              "a\nb\nc\r\n");
}

TEST_F(LogFile, OnlyTheLogFolderIsCreated) {
    const std::filesystem::path missingData = Data.Path() / "missing";
    const std::filesystem::path folder = LogFolderFor(missingData.string());
    const FileOutcome failure = writeLogFile(folder, "x", 0);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->Message.find("Cannot write the log file " + LogFileIn(folder).string()),
              std::string::npos);
    if (FilesHaveUnixModes()) { // Windows says "path not found" in its own words
        EXPECT_NE(failure->Message.find(
                      std::make_error_code(std::errc::no_such_file_or_directory).message()),
                  std::string::npos)
            << failure->Message;
    }
    EXPECT_FALSE(std::filesystem::exists(missingData));
}

TEST_F(LogFile, AFullDiskIsReportedWithTheFileNameAndReason) {
    if (!FilesHaveUnixModes()) {
        GTEST_SKIP() << kNoUnixModes;
    }
    std::filesystem::create_directory(LogFolder);
    std::filesystem::create_symlink("/dev/full", Log);
    const FileOutcome failure = writeLogFile(LogFolder, "x", 0);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message, "Cannot write the log file " + Log.string() + ": " +
                                    std::make_error_code(std::errc::no_space_on_device).message());
}

TEST_F(LogFile, ALogFileThatIsAFolderIsReported) {
    // Makes a folder named like the log file, so the path exists but cannot be opened for writing.
    std::filesystem::create_directories(Log);
    const FileOutcome failure = writeLogFile(LogFolder, "x", 0);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->Message.find(Log.string()), std::string::npos);
}

TEST(LogFileWithoutDataFolder, ABlankDataFolderWritesNothing) {
    const FileOutcome failure = writeLogFile(LogFolderFor("   "), "x", 0);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->Message.find("no data folder"), std::string::npos);
    // A blank folder joined as an empty path would become the relative path KORAVEN/Data.txt, in
    // whatever folder the program runs.
    EXPECT_FALSE(std::filesystem::exists("KORAVEN/Data.txt"));
}

// The record goes to the trimmed folder and names the photo there, beside it.
TEST_F(LogFile, ADataFolderWithTrailingBlanksLogsToTheTrimmedFolder) {
    const std::string typed = Data.Path().string() + "  ";
    ThaiNationalID card;
    card.CID = "1234567890123";
    LogLineSettings settings;
    settings.DataFolder = typed;
    ASSERT_FALSE(writeLogFile(LogFolderFor(typed), buildLogLine(card, settings, true), 0));
    const std::string text = ReadBytes(Log);
    const std::string separator(1, char(std::filesystem::path::preferred_separator));
    EXPECT_TRUE(text.ends_with("," + Data.Path().string() + separator + "KORAVEN" + separator +
                               "1234567890123.jpg\r\n"))
        << text;
}

} // namespace
