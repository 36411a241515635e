// The platform room's tests. Started as "--hold-lock FILE", the program is
// instead the other program of the one-program lock's test: it takes the lock,
// says "taken" and waits to be killed.

#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

int HoldLock(const char* file) {
    platform::InstanceLockFile lock;
    const bool taken = lock.Take(file) == platform::InstanceLockFile::Outcome::Taken;
    std::printf("%s\n", taken ? "taken" : "refused");
    std::fflush(stdout);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--hold-lock") == 0) {
        return HoldLock(argv[2]);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
