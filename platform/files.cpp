/*
 * Moves the ownership of a system handle between File objects, with -1 as the mark for none, and
 * reads whole files piece by piece through ReadAt.
 */
#include "platform/files.h"

#include "platform/system_error.h"

namespace platform {

File::File(std::intptr_t handle, std::error_code& error, bool appends)
    : Handle(handle), Appends(appends) {
    error = handle != -1 ? std::error_code() : LastSystemError();
}

File::File(File&& other) noexcept : Handle(other.Handle), Appends(other.Appends) {
    other.Handle = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // Lets go of the file held so far; an error of that close is lost here.
        Close();
        Handle = other.Handle;
        Appends = other.Appends;
        other.Handle = -1;
    }
    return *this;
}

File::~File() {
    Close();
}

bool File::IsOpen() const {
    return Handle != -1;
}

std::error_code ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::error_code error;
    const File file = File::OpenForReading(path, error);
    constexpr std::size_t kPiece = 16384;
    std::string piece;
    while (!error) {
        error = file.ReadAt(bytes.size(), kPiece, piece);
        bytes += piece;
        // A short piece marks the end. A file of exactly 16384 bytes takes a second read, which
        // gives nothing.
        if (piece.size() < kPiece) {
            break;
        }
    }
    if (error) {
        bytes.clear();
    }
    return error;
}

} // namespace platform
