// The modes of the files and folders of the records, whatever the umask,
// and a replace whose write fails half-way.

#include "platform/files.h"
#include "platform/private_files.h"
#include "platform/replace_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// The tests make or replace files and folders and compare their permission bits, read here
// together with the set-id and sticky bits. If stat fails, the zeroed status gives mode 0, which
// matches none of the expected modes.
unsigned ModeOf(const std::filesystem::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// Runs with an umask that takes nothing away.
class Modes : public ::testing::Test {
protected:
    // umask returns the mask it replaces, which the destructor puts back. OldMask is declared
    // before Folder, so the mask is already 0 when the folder is made.
    Modes() : OldMask(::umask(0)) {}
    ~Modes() override { ::umask(OldMask); }

    const mode_t OldMask;
    TempFolder Folder;
};

TEST_F(Modes, NewFoldersAndFilesAreTheUsersAloneWhateverTheUmask) {
    const std::filesystem::path folder = Folder.Path() / "KORAVEN";
    ASSERT_FALSE(platform::CreatePrivateFolder(folder.string()));
    // With a umask of 0 nothing else removes bits, so 0700 has to be the mode the call itself asks
    // for.
    EXPECT_EQ(ModeOf(folder), 0700u);

    std::error_code error;
    platform::File log = platform::File::CreateNew((folder / "Data.txt").string(), error);
    ASSERT_FALSE(error);
    EXPECT_EQ(ModeOf(folder / "Data.txt"), 0600u);

    // There is no photo.jpg yet, so the replace creates it and has no older mode to keep.
    ASSERT_FALSE(platform::ReplaceFileWhole((folder / "photo.jpg").string(), "jpeg"));
    EXPECT_EQ(ModeOf(folder / "photo.jpg"), 0600u);

    const std::filesystem::path shared = Folder.Path() / "shared";
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 0755);
    // Unlike a new folder, this one exists with 0755 and has to be tightened.
    ASSERT_FALSE(platform::MakePrivateFolder(shared.string()));
    EXPECT_EQ(ModeOf(shared), 0700u);
}

TEST_F(Modes, AReplacedFileKeepsItsMode) {
    const std::filesystem::path ini = Folder.Path() / "koraven.INI";
    WriteBytes(ini, "old");
    ::chmod(ini.c_str(), 0640);
    // 0640 differs from the 0600 of a new file, so it can only have been carried over from the old
    // one.
    ASSERT_FALSE(platform::ReplaceFileWhole(ini.string(), "new"));
    EXPECT_EQ(ModeOf(ini), 0640u);
}

// A file size limit makes the write of the new version fail half-way.
TEST_F(Modes, AWriteThatFailsHalfWayKeepsTheOldFileWhole) {
    const std::filesystem::path ini = Folder.Path() / "koraven.INI";
    WriteBytes(ini, "[MAIN]\r\nAUTOSAVE=1\r\n");
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // A write past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error instead.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again afterwards. Of the 64 new bytes at
    // most 8 fit.
    small.rlim_cur = 8;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const std::error_code error = platform::ReplaceFileWhole(ini.string(), std::string(64, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the signal hold for the whole process, so both are put back before any check
    // is made or message printed.
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_EQ(error, std::errc::file_too_large) << error.message();
    EXPECT_EQ(ReadBytes(ini), "[MAIN]\r\nAUTOSAVE=1\r\n");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Folder.Path())) {
        ++entries;
    }
    // The one entry is the INI file itself.
    EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
}

} // namespace
