#pragma once

#include <string_view>
#include <system_error>

// An open file of the system, closed when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : Fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int Get() const { return Fd; }
    bool Valid() const { return Fd >= 0; }
    // Closes now, so that a failing close can be reported; false with errno
    // set when it fails.
    bool Close();

private:
    int Fd;
};

// Writes every byte, going on after interruptions; false with errno set when
// the system refuses.
bool WriteAll(int fd, std::string_view bytes);

// The reason of the system call that failed last in this thread (errno).
std::error_code LastSystemError();
