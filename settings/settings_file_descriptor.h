#pragma once

#include <string_view>

// An open file of the system, closed when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, so that a failing close can be reported; false with errno
    // set when it fails.
    bool close();

private:
    int fd_;
};

// Writes every byte, going on after interruptions; false with errno set when
// the system refuses.
bool writeAll(int fd, std::string_view bytes);
