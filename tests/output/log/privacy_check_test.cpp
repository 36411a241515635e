// The warnings for records and a token that other users of the computer can
// read.

#include "output/privacy_check.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unix_modes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The cast works because std::filesystem::perms uses the POSIX bit values; permissions() replaces
// the old mode by default.
void SetMode(const std::filesystem::path& path, unsigned mode) {
    std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode));
}

TEST(PrivacyWarnings, NameEachPlaceOthersCanRead) {
    if (!FilesHaveUnixModes()) {
        GTEST_SKIP() << kNoUnixModes;
    }
    TempFolder data;
    const std::filesystem::path folder = data.Path() / "KORAVEN";
    const std::filesystem::path log = folder / "Data.txt";
    const std::filesystem::path settings = data.Path() / "koraven.INI";
    std::filesystem::create_directory(folder);
    // The unnamed stream closes at the end of the statement, so the file is on disk before its
    // mode is set.
    std::ofstream(log) << "header\r\n";
    std::ofstream(settings) << "[SERVICE]\r\nPROGRAMTOKEN=0123456789abcdef\r\n";
    const std::string others = " can be read by other users of this computer.";

    SetMode(folder, 0700);
    SetMode(log, 0600);
    SetMode(settings, 0600);
    EXPECT_TRUE(PrivacyWarnings(data.Path().string(), settings, true).empty());

    // The log gets 0640, readable by the group alone, which is already enough for a warning. The
    // comparison below also fixes the order: folder, log, settings.
    SetMode(folder, 0755);
    SetMode(log, 0640);
    SetMode(settings, 0644);
    EXPECT_EQ(
        PrivacyWarnings(data.Path().string(), settings, true),
        (std::vector<std::string>{
            "The data folder " + folder.string() + others, "The log file " + log.string() + others,
            "The settings file " + settings.string() + " holds the service's token and" + others}));
    // The settings file keeps mode 0644 and its token line; the last argument alone drops its
    // warning, leaving two of three.
    EXPECT_EQ(PrivacyWarnings(data.Path().string(), settings, false).size(), 2U)
        << "a settings file without a token is no secret";

    // Removing the folder takes the log with it, and a missing place gives no warning.
    std::filesystem::remove_all(folder);
    EXPECT_EQ(PrivacyWarnings(data.Path().string(), settings, false).size(), 0U)
        << "nothing to warn of before the first record";
}

} // namespace
