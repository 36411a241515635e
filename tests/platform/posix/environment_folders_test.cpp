// The user's folders as the XDG base directory rules name them.

#include "platform/user_folders.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets environment variables for one test and puts them back after it.
class Environment : public ::testing::Test {
protected:
    // This also runs when an ASSERT ends the test early. A variable that did not exist before is
    // removed again, not left empty.
    ~Environment() override {
        for (const auto& [name, value] : Saved) {
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        }
    }
    void Set(const std::string& name, const std::optional<std::string>& value) {
        // Only the first Set of a name saves the old value. HOME is set once per row below, and a
        // later save would keep the test's own value as the old one.
        if (!Saved.contains(name)) {
            // The text is copied at once, because setenv may make the pointer from getenv invalid.
            const char* old = std::getenv(name.c_str());
            Saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        // No value removes the variable, while an empty string sets it to empty. The table below
        // has a row for each.
        value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

    std::map<std::string, std::optional<std::string>> Saved;
};

// Each row sets both variables, so nothing carries over from the row before. With neither of them
// set there is no folder at all, and the answer is nullopt.
TEST_F(Environment, TheSettingsFolderIsAnAbsoluteXdgConfigHomeElseTheHomesConfig) {
    const struct {
        const char* What;
        std::optional<std::string> ConfigHome;
        std::optional<std::string> Home;
        std::optional<std::string> Expected;
    } cases[] = {
        {"XDG_CONFIG_HOME", "/home/u/.cfg", "/home/u", "/home/u/.cfg"},
        {"a relative XDG_CONFIG_HOME is ignored", "cfg", "/home/u", "/home/u/.config"},
        {"an empty one too", "", "/home/u", "/home/u/.config"},
        {"HOME alone", std::nullopt, "/home/u", "/home/u/.config"},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Set("XDG_CONFIG_HOME", c.ConfigHome);
        Set("HOME", c.Home);
        EXPECT_EQ(platform::UserSettingsFolder(), c.Expected) << c.What;
    }
}

TEST_F(Environment, TheRuntimeFolderIsTheUsersOwnAndPrivate) {
    TempFolder folder;
    const std::string runtime = (folder.Path() / "runtime").string();
    Set("XDG_RUNTIME_DIR", runtime);
    // The folder does not exist yet; the call itself creates it.
    EXPECT_EQ(platform::UserRuntimeFolder(), runtime) << "made when missing";
    struct stat status {};
    ASSERT_EQ(::stat(runtime.c_str(), &status), 0);
    // The mask 07777 also covers the set-id and sticky bits, so the mode has to be exactly 0700.
    EXPECT_EQ(status.st_mode & 07777, 0700u);

    ::chmod(runtime.c_str(), 0755);
    // An existing folder opened to others with 0755 is still accepted, but its mode is tightened
    // by the call.
    EXPECT_EQ(platform::UserRuntimeFolder(), runtime);
    ::stat(runtime.c_str(), &status);
    EXPECT_EQ(status.st_mode & 07777, 0700u) << "made private again";

    const std::string link = (folder.Path() / "link").string();
    ::symlink(runtime.c_str(), link.c_str());
    // The link leads to a folder that was just accepted, so being a link is the only ground for
    // refusing it.
    Set("XDG_RUNTIME_DIR", link);
    // The slash at the end has to be dropped, as the expected path has just one before "runtime-".
    Set("TMPDIR", folder.Path().string() + "/");
    const std::string fallback = platform::UserRuntimeFolder();
    EXPECT_NE(fallback, link) << "a link is no runtime folder";
    // Calling rfind with position 0 tests for a prefix only. The path is made canonical because
    // the temporary folder may itself lie behind a link.
    EXPECT_EQ(fallback.rfind(std::filesystem::canonical(folder.Path()).string() + "/runtime-", 0),
              0u)
        << fallback;
    Set("XDG_RUNTIME_DIR", std::nullopt);
    // An unset variable leads to the same fallback as an unusable one, and a second call finds the
    // folder made by the first.
    EXPECT_EQ(platform::UserRuntimeFolder(), fallback);
}

} // namespace
