// The user's own folders as the system names them.

#include "platform/files.h"
#include "platform/user_folders.h"
#include "platform/utf8_path.h"

#include <gtest/gtest.h>

namespace {

// Asks the platform for both folders and checks that each path is absolute; only the runtime
// folder must also exist and be writable.
TEST(UserFolders, TheSettingsAndRuntimeFoldersAreWholePathsAndTheRuntimeOneIsThere) {
    const std::optional<std::string> settings = platform::UserSettingsFolder();
    // The test stops here without a folder, since the next line dereferences the optional.
    ASSERT_TRUE(settings);
    EXPECT_TRUE(platform::PathOfUtf8(*settings).is_absolute()) << *settings;

    const std::string runtime = platform::UserRuntimeFolder();
    ASSERT_FALSE(runtime.empty());
    EXPECT_TRUE(platform::PathOfUtf8(runtime).is_absolute()) << runtime;
    EXPECT_TRUE(std::filesystem::is_directory(platform::PathOfUtf8(runtime))) << runtime;
    EXPECT_TRUE(platform::CanWrite(runtime)) << runtime;
}

} // namespace
