#pragma once

#include "platform/files.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The one-program lock: a file whose lock the system holds for its program
// and drops when that program ends, however it ends; the file holds the
// holder's process number.
class InstanceLockFile {
public:
    enum class Outcome {
        Taken,
        HeldElsewhere,
        // The file cannot be made or locked at all.
        Unavailable,
    };

    // Takes the lock of the file, making the file (the user's alone) as
    // needed, and writes this program's number in it.
    Outcome Take(const std::string& file);
    // The program that holds the lock, once Take has said HeldElsewhere.
    std::optional<std::int64_t> Holder() const;

private:
    File LockFile;
};

// The running program's process number.
std::int64_t CurrentProcessId();

} // namespace platform
