#pragma once

#include <chrono>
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
    // An existing file for reading and writing anywhere in it, which others
    // may open, and which may be removed while it is open (Remove). A link in
    // the file's place is refused, not followed.
    static File OpenForUpdating(const std::string& path, std::error_code& error);
    // A new file the user's alone, opened as OpenForUpdating opens one. Fails
    // when the name is taken (IsAlreadyExists), also by a link.
    static File CreateForUpdating(const std::string& path, std::error_code& error);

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
    // Takes the lock as TryLock does, trying again for up to `patience`
    // while another program holds it.
    std::error_code LockWithin(std::chrono::milliseconds patience);
    // Whether the open file is still the one under this name: another program
    // may have removed or replaced it since it was opened (the same device
    // and inode; on Windows the same volume and file id, and not removed).
    bool HasName(const std::string& path) const;
    // Removes the file, opened by OpenForUpdating or CreateForUpdating and
    // still under `path` (HasName), and closes it; one that cannot be
    // removed stays open. Others that have it open keep it until they close
    // it. The name is free at once on POSIX systems and on Windows' file
    // systems with POSIX semantics (NTFS); on others (FAT) it stays until the
    // last program closes the file, and HasName is false for it meanwhile.
    std::error_code Remove(const std::string& path);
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

// Brings a new name or a rename in the file's folder to the disk, so that a
// power loss cannot undo it. A folder that cannot be synced (some network
// shares) is let be; Windows brings names to the disk with the file.
void SyncFolderOf(const std::string& file);

} // namespace platform
