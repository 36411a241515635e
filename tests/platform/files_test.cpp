// Files: made, appended to, read at an offset, cut back, and the system's
// reasons when they cannot be.

#include "platform/files.h"
#include "platform/system_error.h"
#include "platform/utf8_path.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

using platform::File;

// Each test gets its own folder and works on files in it through platform::File and the whole-file
// helpers. Most calls hand back a std::error_code, which is false on success, so ASSERT_FALSE
// around a write or read means that it worked. Opening a file instead returns the File and fills
// the error passed in.
class Files : public ::testing::Test {
protected:
    // The name is taken as UTF-8 and returned as UTF-8, so Thai names come through on each system.
    // An empty name gives the folder itself.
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
    // In "first\r\n" offset 2 is the "r", so three bytes from there are "rst".
    ASSERT_FALSE(file.ReadAt(2, 3, bytes));
    EXPECT_EQ(bytes, "rst");
    // Only three of the seven bytes lie past offset 4. A read that meets the end returns what
    // there is and is no error.
    ASSERT_FALSE(file.ReadAt(4, 100, bytes));
    EXPECT_EQ(bytes, "t\r\n") << "fewer bytes at the end";
    // The reads above must not move the place of the append: 7 bytes plus the 8 of "second\r\n"
    // make 15.
    ASSERT_FALSE(file.Write("second\r\n"));
    std::uint64_t size = 0;
    ASSERT_FALSE(file.Size(size));
    EXPECT_EQ(size, 15u);

    // The cut at 7 drops "second\r\n" whole. The next write has to land at byte 7, as one at the
    // old end, 15, would leave a gap of zero bytes.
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
    // Windows has separate error codes for a missing file and a missing folder on the way to it,
    // and IsNotFound has to accept both.
    for (const std::string& missing : {PathOf("missing.txt"), PathOf("no folder/missing.txt")}) {
        std::error_code error;
        const File file = File::OpenForAppending(missing, error);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_TRUE(platform::IsNotFound(error)) << missing << ": " << error.message();
        EXPECT_EQ(error.category(), std::system_category());
        EXPECT_EQ(platform::ErrorMessage(error), platform::SystemErrorMessage(error.value()));
        // The old content shows that a failed read empties the string, so a caller can't take
        // stale bytes for the file's.
        std::string bytes = "old";
        EXPECT_TRUE(platform::IsNotFound(platform::ReadWholeFile(missing, bytes)));
        EXPECT_EQ(bytes, "");
    }
}

TEST_F(Files, AWholeFileIsReadPastAnyPieceSize) {
    std::string large(100000, 'x');
    // Every seventh byte gets a letter that depends on its offset, such as "h" at 7 and "o" at 14.
    // A run of plain x would hide pieces joined in the wrong order.
    for (std::size_t i = 0; i < large.size(); i += 7) {
        large[i] = static_cast<char>('a' + i % 26);
    }
    WriteBytes(Folder.Path() / "large", large);
    std::string bytes;
    ASSERT_FALSE(platform::ReadWholeFile(PathOf("large"), bytes));
    EXPECT_EQ(bytes, large);
}

TEST_F(Files, AFolderOfTheUserCanBeWrittenAndAMissingOneCannot) {
    // The empty name makes this the test's folder itself.
    EXPECT_TRUE(platform::CanWrite(PathOf("")));
    WriteBytes(Folder.Path() / "file", "x");
    EXPECT_TRUE(platform::CanWrite(PathOf("file")));
    EXPECT_FALSE(platform::CanWrite(PathOf("missing")));
}

} // namespace
