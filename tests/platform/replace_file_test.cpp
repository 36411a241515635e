// A file replaced whole: the new version or the old one, never a cut one,
// and nothing left beside it.

#include "platform/files.h"
#include "platform/private_files.h"
#include "platform/replace_file.h"
#include "platform/system_error.h"
#include "platform/utf8_path.h"
#include "tests/support/others_may_read.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

using platform::PathOfUtf8;
using platform::Utf8Path;

// Each test replaces files in a folder of its own, then checks both the content and the list of
// names in that folder. The list shows whether a temporary file stayed behind, after a success as
// well as after a failure. The last test covers the temporaries of writers that were stopped
// before they could tidy up.
class ReplaceFile : public ::testing::Test {
protected:
    // A folder is listed in no fixed order, so the names are sorted before they are compared.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder.Path())) {
            names.push_back(Utf8Path(entry.path().filename()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder Folder;
    // Ini is built from Folder and so has to be declared after it. The Thai name takes the whole
    // replace through the UTF-8 conversion.
    std::filesystem::path Ini = Folder.Path() / PathOfUtf8("ตั้งค่า.INI");
};

TEST_F(ReplaceFile, TheNewVersionTakesThePlaceOfTheOldAndNothingIsLeftBeside) {
    WriteBytes(Ini, "[MAIN]\r\nAUTOSAVE=0\r\n");
    ASSERT_FALSE(platform::ReplaceFileWhole(Utf8Path(Ini), "[MAIN]\r\nAUTOSAVE=1\r\n"));
    EXPECT_EQ(ReadBytes(Ini), "[MAIN]\r\nAUTOSAVE=1\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"ตั้งค่า.INI"});
}

TEST_F(ReplaceFile, AReplaceThatCannotBeDoneKeepsTheOldWholeAndLeavesNothingBeside) {
    // A folder with a file in it cannot be replaced by a file.
    const std::filesystem::path folder = Folder.Path() / "Data.txt";
    std::filesystem::create_directory(folder);
    WriteBytes(folder / "record", "kept");
    // The error is expected. The folder and its record have to stay, and the check of the names
    // below shows that the new version's temporary is gone too.
    EXPECT_TRUE(platform::ReplaceFileWhole(Utf8Path(folder), "new"));
    EXPECT_EQ(ReadBytes(folder / "record"), "kept");
    EXPECT_EQ(Names(), std::vector<std::string>{"Data.txt"});

    // The folder "gone" is missing. The replace reports that and does not create it, as the
    // unchanged list of names shows.
    const std::error_code error =
        platform::ReplaceFileWhole(Utf8Path(Folder.Path() / "gone" / "koraven.INI"), "new");
    EXPECT_TRUE(platform::IsNotFound(error)) << error.message();
    EXPECT_EQ(Names(), std::vector<std::string>{"Data.txt"});
}

TEST_F(ReplaceFile, AnExistingFileKeepsItsReadersAndANewOneIsTheUsersAlone) {
    const std::filesystem::path fresh = Folder.Path() / "3409900123451.jpg";
    ASSERT_FALSE(platform::ReplaceFileWhole(Utf8Path(fresh), "photo"));
    // With no old file to take the readers from, the new one starts out private.
    EXPECT_FALSE(platform::ReadableByOthers(Utf8Path(fresh)));

    WriteBytes(Ini, "old");
    LetOthersRead(Utf8Path(Ini));
    ASSERT_TRUE(platform::ReadableByOthers(Utf8Path(Ini)));
    ASSERT_FALSE(platform::ReplaceFileWhole(Utf8Path(Ini), "new"));
    // The replaced file takes over the old one's readers; a private new version would shut out
    // those it was shared with.
    EXPECT_TRUE(platform::ReadableByOthers(Utf8Path(Ini))) << "shared on purpose";
    EXPECT_EQ(ReadBytes(Ini), "new");
}

// What stopped writers left goes: the program's own temporary names only,
// and never a file that a writer at work holds.
TEST_F(ReplaceFile, LeftoversOfStoppedWritesGoAndAWriterAtWorkKeepsItsFile) {
    // Two forms of temporary name are recognised between the file's name and ".tmp": six letters
    // or digits, as here, and two numbers joined by a hyphen, as in the next line.
    const std::filesystem::path stopped = Folder.Path() / "koraven.INI.Ab3dE9.tmp";
    const std::filesystem::path older = Folder.Path() / "koraven.INI.4242-0.tmp";
    const std::filesystem::path atWork = Folder.Path() / "koraven.INI.q1w2e3.tmp";
    const std::filesystem::path others = Folder.Path() / "notes.txt.Zz9Yy8.tmp";
    for (const auto& file : {stopped, older, atWork, others}) {
        WriteBytes(file, "[MAIN]\n");
    }
    std::error_code error;
    platform::File writer = platform::File::OpenForReading(Utf8Path(atWork), error);
    // TryLock gives an error that is false once the lock is held. This lock is all that sets the
    // file apart from the stopped one, as their names have the same form.
    ASSERT_FALSE(writer.TryLock());
    // The function is asked about the name without its temporary part: "koraven.INI.Ab3dE9.tmp" is
    // passed as "koraven.INI" and accepted, while "notes.txt" is refused and its temporary stays.
    platform::RemoveLeftoverTemporaries(
        Utf8Path(Folder.Path()), [](std::string_view file) { return file == "koraven.INI"; });
    // The writer lets go only after the removal has ended, so its lock was held all the way
    // through.
    writer.Close();
    EXPECT_FALSE(std::filesystem::exists(stopped));
    EXPECT_FALSE(std::filesystem::exists(older));
    EXPECT_TRUE(std::filesystem::exists(atWork));
    EXPECT_TRUE(std::filesystem::exists(others));
}

} // namespace
