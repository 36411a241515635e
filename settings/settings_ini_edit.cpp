/*
 * Stores entries in INI text line by line. StoreIniEntries splits the text into lines that keep
 * their own ends, has IniLines replace or insert lines for each entry, and joins the result.
 * Entries are stored one after the other, so a later one finds the section that an earlier one
 * added. SectionName and KeyName decide what a line is, and they have to agree with the reader of
 * the file, or a key would be stored where it isn't read.
 */
#include "settings/settings_ini_edit.h"

#include <optional>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Line {
    std::string Content; // without its line end
    std::string End;     // "\r\n", "\n", "\r" or "" for a last line without one
};

// A line ends at LF, CR LF or a CR alone, as the reader of the file takes it.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            lines.push_back({std::string(text), ""});
            break;
        }
        // CR LF has to count as one end; otherwise "a\r\nb" would give an empty line between a and
        // b.
        const std::size_t endLength = text.substr(end).starts_with("\r\n") ? 2 : 1;
        lines.push_back(
            {std::string(text.substr(0, end)), std::string(text.substr(end, endLength))});
        text.remove_prefix(end + endLength);
    }
    return lines;
}

std::string JoinLines(const std::vector<Line>& lines) {
    std::string text;
    for (const Line& line : lines) {
        text += line.Content;
        text += line.End;
    }
    return text;
}

// The reader of the file takes a NUL for a blank (IniValues::Parse).
constexpr std::string_view kBlanks{" \t\0", 3};

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// Compares without regard to ASCII case, so "MAIN" and "Main" are the same name; other bytes have
// to match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// What the reader makes of a line with "[" and no "]": a section whose name
// holds a line break, and so no section of the program.
constexpr std::string_view kUnnamedSection = "\n";

// The name of the section that the line opens, if it opens one.
std::optional<std::string_view> SectionName(std::string_view content) {
    const std::string_view trimmed = TrimBlanks(content);
    if (trimmed.empty() || trimmed.front() != '[') {
        return std::nullopt;
    }
    const std::string_view inner = trimmed.substr(1);
    const std::size_t end = inner.find(']');
    // "[ MAIN ] x" gives "MAIN": blanks are trimmed and whatever follows the "]" is ignored.
    return end == std::string_view::npos ? kUnnamedSection : TrimBlanks(inner.substr(0, end));
}

// The key that the line holds, if it holds one.
std::optional<std::string_view> KeyName(std::string_view content) {
    const std::string_view trimmed = TrimBlanks(content);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#' ||
        trimmed.front() == '[') {
        return std::nullopt;
    }
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return TrimBlanks(trimmed.substr(0, equals));
}

std::string OneLine(std::string_view value) {
    std::string line(value);
    for (char& c : line) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return line;
}

// Keeps the split text while entries are stored. Positions in Lines hold only until the next
// insertion, so a Store that has to add a line looks its section up anew.
class IniLines {
public:
    explicit IniLines(std::string_view text) : Lines(SplitLines(text)) {
        // Text whose first line ends in LF, a CR alone or nothing gets LF for new lines, as does
        // an empty text.
        LineEnd = (!Lines.empty() && Lines.front().End == "\r\n") ? "\r\n" : "\n";
    }

    void Store(const IniEntry& entry) {
        const std::string line = entry.Key + "=" + OneLine(entry.Value);
        // Replacing comes first: a line is added only when no section of that name holds the key.
        if (ReplaceKey(entry, line)) {
            return;
        }
        const auto section = LastSectionLine(entry.Section);
        if (section) {
            InsertAfter(LastEntryOfSection(*section), line);
        } else {
            AppendSection(entry.Section, line);
        }
    }

    std::string Text() const { return JoinLines(Lines); }

private:
    bool ReplaceKey(const IniEntry& entry, const std::string& line) {
        bool inSection = false;
        bool replaced = false;
        for (Line& current : Lines) {
            if (const auto name = SectionName(current.Content)) {
                inSection = SameName(*name, entry.Section);
            } else if (const auto key = KeyName(current.Content);
                       inSection && key && SameName(*key, entry.Key)) {
                current.Content = line;
                replaced = true;
            }
        }
        return replaced;
    }

    std::optional<std::size_t> LastSectionLine(std::string_view section) const {
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < Lines.size(); ++i) {
            const auto name = SectionName(Lines[i].Content);
            if (name && SameName(*name, section)) {
                // The search goes on to the end, so with a repeated section a new key goes into
                // the last one.
                found = i;
            }
        }
        return found;
    }

    std::size_t LastEntryOfSection(std::size_t sectionLine) const {
        // A section without keys gives its own line, so that the new key comes right below the
        // name. Comments and blank lines after the last key end up below the new one.
        std::size_t last = sectionLine;
        for (std::size_t i = sectionLine + 1; i < Lines.size(); ++i) {
            if (SectionName(Lines[i].Content)) {
                break;
            }
            if (KeyName(Lines[i].Content)) {
                last = i;
            }
        }
        return last;
    }

    void InsertAfter(std::size_t index, const std::string& content) {
        // A last line without an end needs one, or the new line would run on from it.
        if (Lines[index].End.empty()) {
            Lines[index].End = LineEnd;
        }
        Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                     Line{content, LineEnd});
    }

    void AppendSection(const std::string& section, const std::string& content) {
        if (!Lines.empty()) {
            if (Lines.back().End.empty()) {
                Lines.back().End = LineEnd;
            }
            // A blank line sets the new section apart from the text before it; an empty text
            // starts with the section itself.
            Lines.push_back({"", LineEnd});
        }
        Lines.push_back({"[" + section + "]", LineEnd});
        Lines.push_back({content, LineEnd});
    }

    std::vector<Line> Lines;
    std::string LineEnd;
};

} // namespace

std::string StoreIniEntries(std::string_view text, const std::vector<IniEntry>& entries) {
    // The mark would hide the first line's "[" or key name from SectionName and KeyName.
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    IniLines lines(text);
    for (const IniEntry& entry : entries) {
        lines.Store(entry);
    }
    return lines.Text();
}
