#include "output/waiting_file.h"

#include "platform/system_error.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <charconv>
#include <chrono>

namespace {

constexpr std::string_view kTitle = "KORAVEN: records that wait to be added to a log file\n";
constexpr std::string_view kAction = "keep waiting records in";
// Another program holds the file only while it adds a block or two.
constexpr std::chrono::milliseconds kLockPatience{1000};
// The most bytes of a waiting file that name its log file.
constexpr std::size_t kStartSize = 4096;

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
            content.LogFile = platform::PathOfUtf8(*path);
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

// Whether the folder of the file is not there (or is a file): then there is
// no file in it either.
bool FolderIsMissing(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::file_status folder = std::filesystem::status(file.parent_path(), error);
    return folder.type() == std::filesystem::file_type::not_found ||
           (std::filesystem::exists(folder) && !std::filesystem::is_directory(folder));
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
    return std::string(kTitle) + Block("for", platform::Utf8Path(logFile));
}

std::string RecordBlock(const WaitingRecord& record) {
    return Block("record " + std::to_string(record.LogStyle), record.Line);
}

std::string WritingBlock(std::optional<std::uint64_t> logSize) {
    return "writing " + (logSize ? std::to_string(*logSize) : std::string("new")) + "\n";
}

std::optional<std::filesystem::path> WaitingFileTarget(const std::filesystem::path& file) {
    std::error_code error;
    const platform::File open = platform::File::OpenForReading(platform::Utf8Path(file), error);
    std::string start;
    if (error || open.ReadAt(0, kTitle.size() + kStartSize, start)) {
        return std::nullopt;
    }
    const WaitingContent content = ParseWaitingFile(start);
    if (!content.Readable || content.LogFile.empty()) {
        return std::nullopt;
    }
    return content.LogFile;
}

WaitingFile::WaitingFile(std::filesystem::path file, std::filesystem::path logFile)
    : File(std::move(file)), Path(platform::Utf8Path(File)), LogFile(std::move(logFile)) {}

FileError WaitingFile::Failure(std::error_code reason) const {
    return DescribeFileError(kAction, File, reason);
}

FileOutcome WaitingFile::Open(bool create) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool again = false;
        const FileOutcome failed = OpenOnce(create, again);
        if (!again) {
            return failed;
        }
    }
    return Failure(std::make_error_code(std::errc::resource_unavailable_try_again));
}

FileOutcome WaitingFile::OpenOnce(bool create, bool& again) {
    std::error_code error;
    bool created = false;
    Opened = platform::File::OpenForUpdating(Path, error);
    if (error) {
        const bool none = platform::IsNotFound(error) || FolderIsMissing(File);
        if (!none || !create) {
            return none ? FileOutcome() : Failure(error);
        }
        Opened = platform::File::CreateForUpdating(Path, error);
        if (error) {
            again = platform::IsAlreadyExists(error);
            return Failure(error);
        }
        created = true;
    }
    if (const std::error_code locked = Opened.LockWithin(kLockPatience)) {
        Opened.Close();
        return Failure(locked);
    }
    // The program that held it may have removed it while this one waited.
    if (!Opened.HasName(Path)) {
        Opened.Close();
        again = true;
        return std::nullopt;
    }
    if (const FileOutcome failed = Read()) {
        Opened.Close();
        return failed;
    }
    if (!Content_.Readable) {
        Opened.Close();
        return FileError("Cannot " + std::string(kAction) + " " + platform::Utf8Path(File) +
                         ": it holds what this program did not write");
    }
    if (create && Content_.WholeSize == 0) {
        // New, or left by a program that ended as it made the file.
        if (const FileOutcome failed = Append(WaitingFileStart(LogFile))) {
            if (created) {
                Opened.Remove(Path); // it could not keep a record either
            }
            Opened.Close();
            return failed;
        }
    }
    if (created) {
        platform::SyncFolderOf(Path);
    }
    return std::nullopt;
}

FileOutcome WaitingFile::Read() {
    std::uint64_t size = 0;
    if (const std::error_code error = Opened.Size(size)) {
        return Failure(error);
    }
    if (const std::error_code error = Opened.ReadAt(0, static_cast<std::size_t>(size), Bytes)) {
        return Failure(error);
    }
    Content_ = ParseWaitingFile(Bytes);
    return std::nullopt;
}

FileOutcome WaitingFile::Append(std::string_view block) {
    const std::uint64_t whole = Content_.WholeSize;
    std::error_code error = Bytes.size() == whole ? std::error_code() : Opened.Truncate(whole);
    if (!error) {
        error = Opened.WriteAt(whole, block);
    }
    if (!error) {
        error = Opened.Sync();
    }
    if (error) {
        Opened.Truncate(whole);
        Bytes.resize(std::min<std::size_t>(Bytes.size(), whole));
        return Failure(error);
    }
    Bytes.resize(whole);
    Bytes += block;
    Content_ = ParseWaitingFile(Bytes);
    return std::nullopt;
}

FileOutcome WaitingFile::CutBack(std::uint64_t size) {
    std::error_code error = Opened.Truncate(size);
    if (!error) {
        error = Opened.Sync();
    }
    if (error) {
        return Failure(error);
    }
    Bytes.resize(std::min<std::size_t>(Bytes.size(), size));
    Content_ = ParseWaitingFile(Bytes);
    return std::nullopt;
}

FileOutcome WaitingFile::Remove() {
    if (const std::error_code error = Opened.Remove(Path)) {
        return Failure(error);
    }
    return std::nullopt;
}
