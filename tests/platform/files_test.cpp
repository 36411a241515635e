// Files: made, appended to, read at an offset, cut back, and the system's
// reasons when they cannot be.

#include "platform/files.h"
#include "platform/system_error.h"
#include "platform/utf8_path.h"
#include "tests/support/held_against_writers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/under_wine.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::File;

class Files : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const {
        return platform::Utf8Path(Folder.Path() / platform::PathOfUtf8(name));
    }

    TempFolder Folder;
};

TEST_F(Files, AnAppendGoesToTheEndWhereverTheFileWasReadAndACutEndsIt) {
    const std::string log = PathOf("ข้อมูล.txt");
    std::error_code error;
    File created = File::CreateNew(log, error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_FALSE(created.Write("first\r\n"));
    ASSERT_FALSE(created.Sync());
    ASSERT_FALSE(created.Close());

    File file = File::OpenForAppending(log, error);
    ASSERT_FALSE(error) << error.message();
    std::string bytes;
    ASSERT_FALSE(file.ReadAt(2, 3, bytes));
    EXPECT_EQ(bytes, "rst");
    ASSERT_FALSE(file.ReadAt(4, 100, bytes));
    EXPECT_EQ(bytes, "t\r\n") << "fewer bytes at the end";
    ASSERT_FALSE(file.Write("second\r\n"));
    std::uint64_t size = 0;
    ASSERT_FALSE(file.Size(size));
    EXPECT_EQ(size, 15u);

    ASSERT_FALSE(file.Truncate(7));
    ASSERT_FALSE(file.Write("third\r\n"));
    ASSERT_FALSE(file.Close());
    ASSERT_FALSE(platform::ReadWholeFile(log, bytes));
    EXPECT_EQ(bytes, "first\r\nthird\r\n");
}

TEST_F(Files, ANewFileRefusesATakenNameAndLeavesItsBytes) {
    const std::string file = PathOf("Data.txt");
    WriteBytes(platform::PathOfUtf8(file), "records");
    std::error_code error;
    const File again = File::CreateNew(file, error);
    EXPECT_TRUE(platform::IsAlreadyExists(error)) << error.message();
    EXPECT_FALSE(again.IsOpen());
    EXPECT_EQ(ReadBytes(platform::PathOfUtf8(file)), "records");
}

TEST_F(Files, AFileOrFolderThatIsNotThereIsNotFoundInTheSystemsWords) {
    for (const std::string& missing : {PathOf("missing.txt"), PathOf("no folder/missing.txt")}) {
        std::error_code error;
        const File file = File::OpenForAppending(missing, error);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_TRUE(platform::IsNotFound(error)) << missing << ": " << error.message();
        EXPECT_EQ(error.category(), std::system_category());
        EXPECT_EQ(platform::ErrorMessage(error), platform::SystemErrorMessage(error.value()));
        std::string bytes = "old";
        EXPECT_TRUE(platform::IsNotFound(platform::ReadWholeFile(missing, bytes)));
        EXPECT_EQ(bytes, "");
    }
}

TEST_F(Files, AWholeFileIsReadPastAnyPieceSize) {
    std::string large(100000, 'x');
    for (std::size_t i = 0; i < large.size(); i += 7) {
        large[i] = static_cast<char>('a' + i % 26);
    }
    WriteBytes(Folder.Path() / "large", large);
    std::string bytes;
    ASSERT_FALSE(platform::ReadWholeFile(PathOf("large"), bytes));
    EXPECT_EQ(bytes, large);
}

// A spreadsheet that has Data.txt open: a record cannot be added, for a reason
// that says so, and the file can still be read to see what it holds.
TEST_F(Files, AFileHeldAgainstWritersRefusesAnAppendAsHeldElsewhereAndCanBeRead) {
    const std::string log = PathOf("Data.txt");
    WriteBytes(platform::PathOfUtf8(log), "header\r\n");
    const HeldAgainstWriters spreadsheet(log);
    if (!spreadsheet.Holds()) {
        GTEST_SKIP() << "no share modes on this system";
    }
    std::error_code error;
    File::CreateNew(log, error);
    EXPECT_TRUE(platform::IsAlreadyExists(error)) << error.message();
    File::OpenForAppending(log, error);
    EXPECT_TRUE(platform::IsHeldElsewhere(error)) << error.message();
    const File reader = File::OpenForReading(log, error);
    ASSERT_FALSE(error) << error.message();
    std::string bytes;
    ASSERT_FALSE(reader.ReadAt(0, 100, bytes));
    EXPECT_EQ(bytes, "header\r\n");
    ASSERT_FALSE(platform::ReadWholeFile(log, bytes));
    EXPECT_EQ(bytes, "header\r\n");
}

// A file that programs take in turn, each under its lock, the last of them
// removing it while another still has it open and waits for the lock.
TEST_F(Files, AnUpdatingFileRemovedWhileAnotherWaitsForItIsNoLongerUnderItsName) {
    const std::string path = PathOf("Data.txt.waiting");
    std::error_code error;
    File first = File::CreateForUpdating(path, error);
    ASSERT_FALSE(error) << error.message();
    File::CreateForUpdating(path, error);
    EXPECT_TRUE(platform::IsAlreadyExists(error)) << error.message();
    ASSERT_FALSE(first.WriteAt(0, "block\n"));
    ASSERT_FALSE(first.TryLock());
    File second = File::OpenForUpdating(path, error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_TRUE(second.HasName(path));
    EXPECT_TRUE(platform::IsHeldElsewhere(second.TryLock()));

    ASSERT_FALSE(first.Remove(path));
    EXPECT_FALSE(first.IsOpen());
    EXPECT_FALSE(second.LockWithin(0ms)) << "the lock goes with the file's close";
    std::string bytes;
    ASSERT_FALSE(second.ReadAt(0, 100, bytes));
    EXPECT_EQ(bytes, "block\n") << "an open file keeps its bytes";
    // Wine 8 removes the name with the last handle and keeps no mark of the
    // removal before then.
    if (!UnderWine()) {
        EXPECT_FALSE(second.HasName(path));
        EXPECT_FALSE(std::filesystem::exists(platform::PathOfUtf8(path)));
    }
    second.Close();
    EXPECT_FALSE(std::filesystem::exists(platform::PathOfUtf8(path)));
    File::OpenForUpdating(path, error);
    EXPECT_TRUE(platform::IsNotFound(error)) << error.message();
    const File again = File::CreateForUpdating(path, error);
    EXPECT_FALSE(error) << error.message();

    // Renamed away, it is not the file under its old name any more.
    const std::string moved = PathOf("Data.txt.waiting.moved");
    std::filesystem::rename(platform::PathOfUtf8(path), platform::PathOfUtf8(moved));
    WriteBytes(platform::PathOfUtf8(path), "another");
    EXPECT_FALSE(again.HasName(path));
    EXPECT_TRUE(again.HasName(moved));
}

TEST_F(Files, ALockIsWaitedForAsLongAsAskedAndTakenWhenItsHolderLetsGo) {
    const std::string path = PathOf("Data.txt.waiting");
    std::error_code error;
    File holder = File::CreateForUpdating(path, error);
    ASSERT_FALSE(holder.TryLock());
    File waiter = File::OpenForUpdating(path, error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_TRUE(platform::IsHeldElsewhere(waiter.LockWithin(30ms)));
    std::thread letGo([&holder] {
        std::this_thread::sleep_for(50ms);
        holder.Close();
    });
    EXPECT_FALSE(waiter.LockWithin(60s));
    letGo.join();
}

// A link planted in the file's place would send the records elsewhere.
TEST_F(Files, AnUpdatingFileIsNeverOpenedOrMadeThroughALink) {
    const std::filesystem::path target = Folder.Path() / "elsewhere.txt";
    WriteBytes(target, "someone's");
    const std::filesystem::path link = Folder.Path() / "Data.txt.waiting";
    const std::filesystem::path dangling = Folder.Path() / "koraven.INI.waiting.0";
    std::error_code made;
    std::filesystem::create_symlink(target, link, made);
    if (!made) {
        std::filesystem::create_symlink(Folder.Path() / "nothing", dangling, made);
    }
    // Windows lets only administrators and developers make links; Wine
    // makes them but does not open them as links.
    if (made || UnderWine()) {
        GTEST_SKIP() << "no links here: " << made.message();
    }
    std::error_code error;
    const File opened = File::OpenForUpdating(platform::Utf8Path(link), error);
    EXPECT_FALSE(opened.IsOpen());
    EXPECT_TRUE(error);
    File::CreateForUpdating(platform::Utf8Path(dangling), error);
    EXPECT_TRUE(platform::IsAlreadyExists(error)) << error.message();
    EXPECT_FALSE(std::filesystem::exists(Folder.Path() / "nothing"));
    EXPECT_EQ(ReadBytes(target), "someone's");
}

TEST_F(Files, AFolderOfTheUserCanBeWrittenAndAMissingOneCannot) {
    EXPECT_TRUE(platform::CanWrite(PathOf("")));
    WriteBytes(Folder.Path() / "file", "x");
    EXPECT_TRUE(platform::CanWrite(PathOf("file")));
    EXPECT_FALSE(platform::CanWrite(PathOf("missing")));
}

} // namespace
