#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

// Files of the system by their UTF-8 paths. Every call that fails gives the
// system's reason (platform/system_error.h); none throws.
namespace platform {

// An open file, closed when it goes out of scope.
class File {
public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // A new file for writing, the user's alone (mode 0600; on Windows an
    // access list for the user alone). Fails when the name is taken
    // (IsAlreadyExists).
    static File CreateNew(const std::string& path, std::error_code& error);
    // An existing file for reading and for writing at its end.
    static File OpenForAppending(const std::string& path, std::error_code& error);
    // An existing file for reading.
    static File OpenForReading(const std::string& path, std::error_code& error);
    // A file for reading and writing, made the user's alone when it is new.
    static File OpenOrCreate(const std::string& path, std::error_code& error);

    bool IsOpen() const;

    std::error_code Size(std::uint64_t& size) const;
    // Up to `count` bytes from `offset` into `bytes`; fewer at the file's end.
    std::error_code ReadAt(std::uint64_t offset, std::size_t count, std::string& bytes) const;
    // Writes every byte: at the end of a file opened for appending, else at
    // the current position.
    std::error_code Write(std::string_view bytes);
    std::error_code WriteAt(std::uint64_t offset, std::string_view bytes);
    std::error_code Truncate(std::uint64_t size);
    // Brings what was written to the disk.
    std::error_code Sync();
    // Takes the file's lock for this program without waiting; an error that
    // IsHeldElsewhere when another program has it. The system lets go of
    // the lock when the file is closed or its program ends, however it ends.
    // The lock leaves the file's bytes readable to others.
    std::error_code TryLock();
    // Closes now, so that a failing close can be told.
    std::error_code Close();

private:
    // Takes an open file of the system, or -1 with the reason in `error`.
    File(std::intptr_t handle, std::error_code& error, bool appends = false);

    // A file descriptor, or on Windows a HANDLE; -1 for none.
    std::intptr_t Handle = -1;
    // Whether every write goes to the end (POSIX systems open such a file
    // with O_APPEND instead).
    bool Appends = false;
};

// The bytes of a whole file.
std::error_code ReadWholeFile(const std::string& path, std::string& bytes);

// Whether this program may write the existing file, or make files in the
// existing folder. On Windows this is tried by making a file, as the
// permission bits prove nothing there.
bool CanWrite(const std::string& path);

} // namespace platform
