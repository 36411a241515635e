// The folders and files of the records are the user's alone; one that is
// shared on purpose stays shared, and is told.

#include "platform/files.h"
#include "platform/private_files.h"
#include "platform/utf8_path.h"
#include "tests/support/others_may_read.h"
#include "tests/support/temp_folder.h"
#include "tests/support/under_wine.h"

#include <gtest/gtest.h>

namespace {

using platform::Utf8Path;

// CreatePrivateFolder makes a new folder private but leaves an existing one as it is, while
// MakePrivateFolder also tightens one that exists. The tests open folders and files to others with
// LetOthersRead and then ask ReadableByOthers what is left of that. Both makers return an error
// that is false on success.
TEST(PrivateFolder, ANewFolderIsTheUsersAloneAndAnExistingOneKeepsItsReaders) {
    TempFolder data;
    const std::string folder = Utf8Path(data.Path() / "KORAVEN");
    ASSERT_FALSE(platform::CreatePrivateFolder(folder));
    EXPECT_TRUE(std::filesystem::is_directory(platform::PathOfUtf8(folder)));
    EXPECT_FALSE(platform::ReadableByOthers(folder));

    const std::string shared = Utf8Path(data.Path() / "shared");
    std::filesystem::create_directory(platform::PathOfUtf8(shared));
    LetOthersRead(shared);
    // This proves that the sharing took effect; without it the last check would say nothing about
    // CreatePrivateFolder.
    ASSERT_TRUE(platform::ReadableByOthers(shared));
    // A folder that is already there counts as success.
    EXPECT_FALSE(platform::CreatePrivateFolder(shared));
    EXPECT_TRUE(platform::ReadableByOthers(shared)) << "never loosened nor tightened";
}

TEST(PrivateFolder, TheProgramsOwnFolderIsMadePrivateAlsoWhenItWasShared) {
    if (UnderWine()) {
        GTEST_SKIP() << "Wine 8.0 keeps no access list set on an existing folder";
    }
    TempFolder data;
    const std::string runtime = Utf8Path(data.Path() / "koraven");
    std::filesystem::create_directory(platform::PathOfUtf8(runtime));
    LetOthersRead(runtime);
    ASSERT_TRUE(platform::ReadableByOthers(runtime));
    // Here the readers have to go, where CreatePrivateFolder would have kept them.
    EXPECT_FALSE(platform::MakePrivateFolder(runtime));
    EXPECT_FALSE(platform::ReadableByOthers(runtime));
}

TEST(PrivateFolder, MakingOneMakesTheFoldersAboveAndAFileInTheWayIsAnError) {
    TempFolder data;
    // Neither "runtime" nor "koraven" exists, so both levels have to be made by the one call.
    const std::filesystem::path nested = data.Path() / "runtime" / "koraven";
    ASSERT_FALSE(platform::MakePrivateFolder(Utf8Path(nested)));
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_FALSE(platform::ReadableByOthers(Utf8Path(nested)));

    WriteBytes(data.Path() / "file", "x");
    // A true value is an error here. The name is taken by a file, so an existing name counts as
    // success only if it is a folder.
    EXPECT_TRUE(platform::CreatePrivateFolder(Utf8Path(data.Path() / "file")));
    EXPECT_TRUE(platform::MakePrivateFolder(Utf8Path(data.Path() / "file")));
}

TEST(PrivateFile, ANewFileIsTheUsersAloneUntilItIsShared) {
    TempFolder data;
    const std::string file = Utf8Path(data.Path() / "Data.txt");
    std::error_code error;
    platform::File created = platform::File::CreateNew(file, error);
    ASSERT_FALSE(error) << error.message();
    created.Close();
    // No call made the file private after its creation, so CreateNew has to do so itself.
    EXPECT_FALSE(platform::ReadableByOthers(file));
    LetOthersRead(file);
    EXPECT_TRUE(platform::ReadableByOthers(file));
    // A missing file also gives false, so that answer alone does not show that a file exists.
    EXPECT_FALSE(platform::ReadableByOthers(Utf8Path(data.Path() / "missing")));
}

} // namespace
