// The one-program lock: refused while another program holds it, free again
// once that program is killed.

#include "platform/instance_lock.h"
#include "platform/utf8_path.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

using Outcome = platform::InstanceLockFile::Outcome;

// A child process, this same program started with "--hold-lock", takes the lock so that the
// refusal comes from a real second process. Killing the child then has to free the lock for the
// next Take. The lock file holds the owner's process id and a newline, and a refused Take can name
// the holder.
TEST(InstanceLockFile, AnotherProgramsLockIsRefusedUntilThatProgramDies) {
    TempFolder folder;
    const std::string file = platform::Utf8Path(folder.Path() / "instance.lock");
    ChildProcess holder(ThisProgramFile(), {"--hold-lock", file});
    ASSERT_TRUE(holder.Started());
    // Waiting for this line makes sure the child has the lock before the next Take; without it the
    // two would race.
    ASSERT_EQ(holder.ReadLine(), "taken");

    platform::InstanceLockFile second;
    EXPECT_EQ(second.Take(file), Outcome::HeldElsewhere);
    EXPECT_EQ(second.Holder(), holder.Id());

    // A killed process runs no clean-up, so the lock has to end with the process itself.
    holder.Kill();
    platform::InstanceLockFile after;
    EXPECT_EQ(after.Take(file), Outcome::Taken);
    EXPECT_EQ(ReadBytes(folder.Path() / "instance.lock"),
              std::to_string(platform::CurrentProcessId()) + "\n");
}

TEST(InstanceLockFile, ALockThatCannotBeMadeHoldsNoOneBack) {
    TempFolder folder;
    platform::InstanceLockFile lock;
    // The folder "gone" was not made, so the lock file can't be created. That is told apart from
    // HeldElsewhere, and there is no holder to name.
    EXPECT_EQ(lock.Take(platform::Utf8Path(folder.Path() / "gone" / "instance.lock")),
              Outcome::Unavailable);
    EXPECT_EQ(lock.Holder(), std::nullopt);
}

} // namespace
