/*
 * Pins down which settings file is chosen from the program's path, an optional override and a
 * SettingsEnvironment. The first two tests build that environment by hand, so each case fixes
 * whether a folder counts as writable; the last one takes the process's own check and runs it on a
 * temporary folder.
 */
#include "platform/user_folders.h"
#include "settings/settings_path.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

using std::filesystem::path;

// The check ignores the folder it is asked about, so the flag alone decides a case; nullopt as
// userFolder means there is no per-user folder to fall back on.
SettingsEnvironment Environment(bool programFolderWritable, std::optional<path> userFolder) {
    return SettingsEnvironment{std::move(userFolder), [programFolderWritable](const path&) {
                                   return programFolderWritable;
                               }};
}

TEST(SettingsFilePath, FollowsOverrideThenProgramFolderThenPerUserFolder) {
    const path program = "/opt/koraven/bin/koraven";
    const struct {
        const char* What;
        std::optional<path> IniOverride;
        SettingsEnvironment Environment;
        path Expected;
    } cases[] = {
        {"--ini names the file", path("/tmp/test.INI"), Environment(false, "/x"), "/tmp/test.INI"},
        {"beside a writable program", std::nullopt, Environment(true, "/x"),
         "/opt/koraven/bin/koraven.INI"},
        {"the user's settings folder", std::nullopt, Environment(false, "/home/u/.cfg"),
         path("/home/u/.cfg") / platform::kProgramSettingsFolder / "koraven.INI"},
        {"nowhere else", std::nullopt, Environment(false, std::nullopt),
         "/opt/koraven/bin/koraven.INI"},
        {"empty --ini is no choice", path(), Environment(true, std::nullopt),
         "/opt/koraven/bin/koraven.INI"},
    };
    // With neither a writable program folder nor a user folder, the path beside the program is
    // still returned, so the result is never empty here.
    for (const auto& c : cases) {
        EXPECT_EQ(SettingsFilePath(program, c.IniOverride, c.Environment), c.Expected) << c.What;
    }
}

TEST(SettingsFilePath, TheExtensionIsReplacedByUpperCaseIni) {
    const auto writable = Environment(true, std::nullopt);
    EXPECT_EQ(SettingsFilePath("/apps/reader.exe", std::nullopt, writable), "/apps/reader.INI");
    EXPECT_EQ(SettingsFilePath("/apps/koraven", std::nullopt, writable), "/apps/koraven.INI");
}

TEST(SettingsFilePath, TheProcessCheckTellsAWritableFolderFromOneThatIsNot) {
    TempFolder folder;
    WriteBytes(folder.Path() / "file", "x");
    SettingsEnvironment environment = SettingsEnvironment::FromProcess();
    environment.UserSettingsFolder = folder.Path() / "cfg";
    EXPECT_EQ(SettingsFilePath(folder.Path() / "koraven", std::nullopt, environment),
              folder.Path() / "koraven.INI");
    // "file" is a regular file, so nothing can be created below it, even by root; the choice moves
    // on to cfg, which does not exist yet.
    EXPECT_EQ(SettingsFilePath(folder.Path() / "file" / "koraven", std::nullopt, environment),
              folder.Path() / "cfg" / platform::kProgramSettingsFolder / "koraven.INI");
}

} // namespace
