/*
 * Implements File over Win32 handles, and a test of whether a path can be written. The open
 * functions turn a path into a handle through Opened, which shares the file with everyone; reads
 * and writes then go in rounds until all bytes are done, the end is reached or the system reports
 * an error. Failures come back as system error codes. A File keeps its handle as an integer, where
 * -1 stands for none.
 */
#include "platform/files.h"

#include "platform/system_error.h"
#include "platform/win32/private_security.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <filesystem>
#include <random>

namespace platform {

namespace {

// Others may read, write and rename a file the program has open, as on
// POSIX systems; a writer that must not be disturbed asks for less.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// INVALID_HANDLE_VALUE becomes -1, the value Close takes as nothing to close. `security` matters
// only when the call makes the file; an existing one keeps its own list.
std::intptr_t Opened(const std::string& path, DWORD access, DWORD disposition,
                     SECURITY_ATTRIBUTES* security = nullptr) {
    const HANDLE handle = CreateFileW(Wide(path).c_str(), access, kShareAll, security, disposition,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(handle);
}

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// The handles are opened without FILE_FLAG_OVERLAPPED, so a call returns only when it is done and
// a local structure is enough to carry the offset. 0x100000005 is split into Offset 5 and
// OffsetHigh 1.
OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(offset);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return place;
}

std::error_code Outcome(BOOL worked) {
    return worked ? std::error_code() : LastSystemError();
}

// Writes every byte at `place`, or at the end of the file when `place` is
// null for an appending file.
std::error_code WriteAll(HANDLE handle, std::string_view bytes, OVERLAPPED* place, bool atEnd) {
    while (!bytes.empty()) {
        OVERLAPPED end{};
        // All ones in both halves tell WriteFile to write at the present end of the file, wherever
        // that is by then.
        end.Offset = 0xFFFFFFFF;
        end.OffsetHigh = 0xFFFFFFFF;
        DWORD written = 0;
        // WriteFile counts in a DWORD, so a larger size would be cut. At most 1 GiB goes in one
        // round: 2.5 GiB takes three.
        const DWORD count = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(handle, bytes.data(), count, &written, atEnd ? &end : place)) {
            return LastSystemError();
        }
        // A success that wrote nothing would repeat this loop forever, so it is made an error.
        if (written == 0) {
            return std::error_code(ERROR_WRITE_FAULT, std::system_category());
        }
        bytes.remove_prefix(written);
        // The halves are joined before adding so that a carry reaches the upper one: 0xFFFFFFF0
        // plus 0x20 written gives OffsetHigh 1 and Offset 0x10.
        if (place != nullptr) {
            *place =
                At((static_cast<std::uint64_t>(place->OffsetHigh) << 32 | place->Offset) + written);
        }
    }
    return {};
}

} // namespace

// CREATE_NEW fails when the name exists, in one step with the making. CreateTemporaryFor relies on
// this to keep two writers out of one file.
File File::CreateNew(const std::string& path, std::error_code& error) {
    PrivateSecurity privateFile(false);
    return File(Opened(path, GENERIC_WRITE, CREATE_NEW, privateFile.Attributes()), error);
}

File File::OpenForAppending(const std::string& path, std::error_code& error) {
    return File(Opened(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING), error, true);
}

File File::OpenForReading(const std::string& path, std::error_code& error) {
    return File(Opened(path, GENERIC_READ, OPEN_EXISTING), error);
}

File File::OpenOrCreate(const std::string& path, std::error_code& error) {
    PrivateSecurity privateFile(false);
    return File(Opened(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, privateFile.Attributes()),
                error);
}

std::error_code File::Size(std::uint64_t& size) const {
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(AsHandle(Handle), &length)) {
        return LastSystemError();
    }
    size = static_cast<std::uint64_t>(length.QuadPart);
    return {};
}

// Reaching the end of the file is no error, so callers must look at the length of `bytes`: 4 bytes
// asked at offset 8 of a 10-byte file give 2. On a real error `bytes` is empty.
std::error_code File::ReadAt(std::uint64_t offset, std::size_t count, std::string& bytes) const {
    bytes.resize(count);
    std::size_t done = 0;
    while (done < count) {
        OVERLAPPED place = At(offset + done);
        DWORD read = 0;
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        if (!ReadFile(AsHandle(Handle), bytes.data() + done, asked, &read, &place)) {
            if (GetLastError() == ERROR_HANDLE_EOF) {
                break;
            }
            bytes.clear();
            return LastSystemError();
        }
        if (read == 0) {
            break;
        }
        done += read;
    }
    bytes.resize(done);
    return {};
}

// Without a place and without appending, the bytes go to the handle's own position, which each
// WriteFile moves on.
std::error_code File::Write(std::string_view bytes) {
    return WriteAll(AsHandle(Handle), bytes, nullptr, Appends);
}

std::error_code File::WriteAt(std::uint64_t offset, std::string_view bytes) {
    OVERLAPPED place = At(offset);
    return WriteAll(AsHandle(Handle), bytes, &place, false);
}

// A size beyond the present end lengthens the file instead.
std::error_code File::Truncate(std::uint64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return Outcome(
        SetFileInformationByHandle(AsHandle(Handle), FileEndOfFileInfo, &end, sizeof end));
}

std::error_code File::Sync() {
    return Outcome(FlushFileBuffers(AsHandle(Handle)));
}

std::error_code File::TryLock() {
    // A byte far beyond any content: Windows' locks keep others from
    // reading what they cover, and the holder's number must stay readable.
    OVERLAPPED place = At(0x7FFFFFFF00000000ull);
    // Locks one byte and does not wait: when another handle has it, this fails with
    // ERROR_LOCK_VIOLATION, which IsHeldElsewhere knows.
    return Outcome(LockFileEx(AsHandle(Handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                              0, 1, 0, &place));
}

std::error_code File::Close() {
    if (Handle == -1) {
        return {};
    }
    const HANDLE handle = AsHandle(Handle);
    // Forgotten before the handle is closed, even if closing fails: a second Close does nothing,
    // and cannot close a handle number the system has since given to something else.
    Handle = -1;
    return Outcome(CloseHandle(handle));
}

// Permission bits prove nothing on Windows: a file is made to find out.
bool CanWrite(const std::string& path) {
    const std::wstring wide = Wide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        // OPEN_EXISTING with no write leaves the content as it was.
        const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        CloseHandle(file);
        return true;
    }
    std::random_device random;
    const std::wstring probe =
        (std::filesystem::path(wide) / (L"koraven-" + std::to_wstring(random()) + L".probe"))
            .wstring();
    // CREATE_NEW never touches a file that is there, and the probe goes away with its handle, so a
    // folder that passes the test is left without it.
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

} // namespace platform
