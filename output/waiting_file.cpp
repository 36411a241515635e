#include "output/waiting_file.h"

#include "platform/files.h"
#include "platform/utf8_path.h"
#include "settings/whole_file.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::string_view kTitle = "KORAVEN: records that wait to be added to a log file\n";
constexpr std::string_view kAction = "keep waiting records in";
// Another program holds the file only while it adds a block or two.
constexpr int kLockTries = 100;
constexpr std::chrono::milliseconds kLockPause{10};

template <class Number> std::optional<Number> NumberIn(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Reads the blocks of a waiting file one by one.
class BlockReader {
public:
    explicit BlockReader(std::string_view bytes, std::size_t at) : Bytes(bytes), At(at) {}

    // The next block's first line, without its line end; nothing at the end
    // of the whole blocks.
    std::optional<std::string_view> NextHead() {
        const std::size_t end = Bytes.find('\n', At);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view head = Bytes.substr(At, end - At);
        Next = end + 1;
        return head;
    }
    // The block's n bytes after its first line, when they and their line
    // end are all there.
    std::optional<std::string_view> Payload(std::string_view count) {
        const std::optional<std::size_t> size = NumberIn<std::size_t>(count);
        if (!size || Next + *size >= Bytes.size() || Bytes[Next + *size] != '\n') {
            return std::nullopt;
        }
        const std::string_view payload = Bytes.substr(Next, *size);
        Next += *size + 1;
        return payload;
    }
    // The block read is whole.
    std::size_t Accept() { return At = Next; }

private:
    std::string_view Bytes;
    std::size_t At;
    std::size_t Next = 0;
};

// What one whole block does to the content; false for a block of no known
// kind, and for a block cut short (`whole` false then).
bool ApplyBlock(std::string_view head, BlockReader& reader, WaitingContent& content, bool& whole) {
    whole = true;
    const std::size_t blank = head.find(' ');
    const std::string_view kind = head.substr(0, blank);
    const std::string_view rest = blank == std::string_view::npos ? "" : head.substr(blank + 1);
    if (kind == "for") {
        const std::optional<std::string_view> path = reader.Payload(rest);
        whole = path.has_value();
        if (whole) {
            content.LogFile = std::string(*path);
        }
        return whole;
    }
    if (kind == "record") {
        const std::size_t second = rest.find(' ');
        const std::optional<int> style = NumberIn<int>(rest.substr(0, second));
        if (!style || second == std::string_view::npos) {
            return false;
        }
        const std::optional<std::string_view> line = reader.Payload(rest.substr(second + 1));
        whole = line.has_value();
        if (whole) {
            content.Records.push_back({*style, std::string(*line)});
        }
        return whole;
    }
    if (kind == "writing") {
        const std::optional<std::uint64_t> size = NumberIn<std::uint64_t>(rest);
        if (!size && rest != "new") {
            return false;
        }
        content.Unfinished = WaitingContent::Write{content.Records.size(), size};
        return true;
    }
    const std::string line = std::string(head) + '\n';
    if (line == kWrittenBlock && content.Unfinished) {
        content.Records.erase(content.Records.begin(),
                              content.Records.begin() +
                                  static_cast<std::ptrdiff_t>(content.Unfinished->Records));
    }
    content.Unfinished.reset();
    return line == kWrittenBlock || line == kNotWrittenBlock;
}

std::string Block(std::string_view head, std::string_view payload) {
    std::string block(head);
    block += ' ';
    block += std::to_string(payload.size());
    block += '\n';
    block += payload;
    block += '\n';
    return block;
}

// Waits a little for another program that holds the file; false with errno
// set when it does not let go.
bool LockWithin(int fd) {
    for (int attempt = 0; attempt < kLockTries; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        std::this_thread::sleep_for(kLockPause);
    }
    return false;
}

// Whether the open file still has this name: the program that held it may
// have removed it while this one waited for it.
bool StillNamed(int fd, const std::filesystem::path& file) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(file.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

WaitingContent ParseWaitingFile(std::string_view bytes) {
    WaitingContent content;
    if (!bytes.starts_with(kTitle)) {
        // Empty, or with its title cut short: a file made by a program that
        // ended at once.
        content.Readable = kTitle.starts_with(bytes);
        return content;
    }
    BlockReader reader(bytes, kTitle.size());
    content.WholeSize = kTitle.size();
    while (const std::optional<std::string_view> head = reader.NextHead()) {
        bool whole = true;
        if (!ApplyBlock(*head, reader, content, whole)) {
            // A block of no known kind is not this program's to change.
            content.Readable = !whole;
            break;
        }
        content.WholeSize = reader.Accept();
    }
    return content;
}

std::string WaitingFileStart(const std::filesystem::path& logFile) {
    return std::string(kTitle) + Block("for", logFile.string());
}

std::string RecordBlock(const WaitingRecord& record) {
    return Block("record " + std::to_string(record.LogStyle), record.Line);
}

std::string WritingBlock(std::optional<std::uint64_t> logSize) {
    return "writing " + (logSize ? std::to_string(*logSize) : std::string("new")) + "\n";
}

std::optional<std::filesystem::path> WaitingFileTarget(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string start(kTitle.size() + 4096, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    const WaitingContent content = ParseWaitingFile(start);
    if (!content.Readable || content.LogFile.empty()) {
        return std::nullopt;
    }
    return content.LogFile;
}

WaitingFile::WaitingFile(std::filesystem::path file, std::filesystem::path logFile)
    : File(std::move(file)), LogFile(std::move(logFile)) {}

FileError WaitingFile::Failure() const {
    return DescribeFileError(kAction, File, LastSystemError());
}

FileOutcome WaitingFile::Open(bool create) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool again = false;
        const FileOutcome failed = OpenOnce(create, again);
        if (!again) {
            return failed;
        }
    }
    errno = EAGAIN;
    return Failure();
}

FileOutcome WaitingFile::OpenOnce(bool create, bool& again) {
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
    bool created = false;
    Fd.emplace(::open(File.c_str(), kFlags));
    if (!Fd->Valid()) {
        const int reason = errno;
        Fd.reset();
        // ENOTDIR: a file stands where a folder on the way should be.
        const bool none = reason == ENOENT || reason == ENOTDIR;
        if (!none || !create) {
            errno = reason;
            return none ? FileOutcome() : Failure();
        }
        Fd.emplace(::open(File.c_str(), kFlags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR));
        if (!Fd->Valid()) {
            again = errno == EEXIST;
            const FileError failure = Failure();
            Fd.reset();
            return failure;
        }
        created = true;
    }
    if (!LockWithin(Fd->Get())) {
        const FileError failure = Failure();
        Fd.reset();
        return failure;
    }
    if (!StillNamed(Fd->Get(), File)) {
        Fd.reset();
        again = true;
        return std::nullopt;
    }
    if (const FileOutcome failed = Read()) {
        Fd.reset();
        return failed;
    }
    if (!Content_.Readable) {
        Fd.reset();
        return FileError("Cannot " + std::string(kAction) + " " + File.string() +
                         ": it holds what this program did not write");
    }
    if (create && Content_.WholeSize == 0) {
        // New, or left by a program that ended as it made the file.
        if (const FileOutcome failed = Append(WaitingFileStart(LogFile))) {
            if (created) {
                ::unlink(File.c_str()); // it could not keep a record either
            }
            Fd.reset();
            return failed;
        }
    }
    if (created) {
        platform::SyncFolderOf(platform::Utf8Path(File));
    }
    return std::nullopt;
}

FileOutcome WaitingFile::Read() {
    struct stat status {};
    if (::fstat(Fd->Get(), &status) != 0) {
        return Failure();
    }
    Bytes.assign(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    while (done < Bytes.size()) {
        const ssize_t count =
            ::pread(Fd->Get(), Bytes.data() + done, Bytes.size() - done, static_cast<off_t>(done));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return Failure();
        }
        done += static_cast<std::size_t>(count);
    }
    Content_ = ParseWaitingFile(Bytes);
    return std::nullopt;
}

FileOutcome WaitingFile::Append(std::string_view block) {
    const std::uint64_t whole = Content_.WholeSize;
    const int fd = Fd->Get();
    const bool written =
        (Bytes.size() == whole || ::ftruncate(fd, static_cast<off_t>(whole)) == 0) &&
        ::lseek(fd, static_cast<off_t>(whole), SEEK_SET) >= 0 && WriteAll(fd, block) &&
        ::fsync(fd) == 0;
    if (!written) {
        const FileError failure = Failure();
        [[maybe_unused]] const bool cutBack = ::ftruncate(fd, static_cast<off_t>(whole)) == 0;
        Bytes.resize(std::min<std::size_t>(Bytes.size(), whole));
        return failure;
    }
    Bytes.resize(whole);
    Bytes += block;
    Content_ = ParseWaitingFile(Bytes);
    return std::nullopt;
}

FileOutcome WaitingFile::CutBack(std::uint64_t size) {
    if (::ftruncate(Fd->Get(), static_cast<off_t>(size)) != 0 || ::fsync(Fd->Get()) != 0) {
        return Failure();
    }
    Bytes.resize(std::min<std::size_t>(Bytes.size(), size));
    Content_ = ParseWaitingFile(Bytes);
    return std::nullopt;
}

FileOutcome WaitingFile::Remove() {
    if (::unlink(File.c_str()) != 0) {
        return Failure();
    }
    return std::nullopt;
}
