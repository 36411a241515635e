/*
 * Keeps one program running at a time through a file's lock, and passes the holder's process
 * number on as text in that file.
 */
#include "platform/instance_lock.h"

#include "platform/system_error.h"

#include <cstdlib>

namespace platform {

InstanceLockFile::Outcome InstanceLockFile::Take(const std::string& file) {
    std::error_code error;
    LockFile = File::OpenOrCreate(file, error);
    if (error) {
        return Outcome::Unavailable;
    }
    // After a refusal the file stays open, so that Holder can read it.
    error = LockFile.TryLock();
    if (error) {
        return IsHeldElsewhere(error) ? Outcome::HeldElsewhere : Outcome::Unavailable;
    }
    const std::string number = std::to_string(CurrentProcessId()) + "\n";
    // Emptied only once the lock is held, so a refused program leaves the holder's number alone.
    if (!LockFile.Truncate(0)) {
        LockFile.WriteAt(0, number);
    }
    return Outcome::Taken;
}

std::optional<std::int64_t> InstanceLockFile::Holder() const {
    std::string text;
    if (!LockFile.IsOpen() || LockFile.ReadAt(0, 31, text) || text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || number <= 0) {
        return std::nullopt;
    }
    return number;
}

} // namespace platform
