#include "settings/settings_ini_edit.h"

#include <optional>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Line {
    std::string content; // without its line end
    std::string end;     // "\r\n", "\n" or "" for a last line without one
};

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            lines.push_back({std::string(text), ""});
            break;
        }
        std::string_view content = text.substr(0, newline);
        std::string end = "\n";
        if (!content.empty() && content.back() == '\r') {
            content.remove_suffix(1);
            end = "\r\n";
        }
        lines.push_back({std::string(content), end});
        text.remove_prefix(newline + 1);
    }
    return lines;
}

std::string JoinLines(const std::vector<Line>& lines) {
    std::string text;
    for (const Line& line : lines) {
        text += line.content;
        text += line.end;
    }
    return text;
}

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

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

// The name of the section that the line opens, if it opens one.
std::optional<std::string_view> SectionName(std::string_view content) {
    const std::string_view trimmed = TrimBlanks(content);
    if (trimmed.empty() || trimmed.front() != '[') {
        return std::nullopt;
    }
    const std::string_view inner = trimmed.substr(1);
    return TrimBlanks(inner.substr(0, inner.find(']')));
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

class IniLines {
public:
    explicit IniLines(std::string_view text) : lines_(SplitLines(text)) {
        lineEnd_ = (!lines_.empty() && lines_.front().end == "\r\n") ? "\r\n" : "\n";
    }

    void store(const IniEntry& entry) {
        const std::string line = entry.key + "=" + OneLine(entry.value);
        if (replaceKey(entry, line)) {
            return;
        }
        const auto section = lastSectionLine(entry.section);
        if (section) {
            insertAfter(lastEntryOfSection(*section), line);
        } else {
            appendSection(entry.section, line);
        }
    }

    std::string text() const { return JoinLines(lines_); }

private:
    bool replaceKey(const IniEntry& entry, const std::string& line) {
        bool inSection = false;
        bool replaced = false;
        for (Line& current : lines_) {
            if (const auto name = SectionName(current.content)) {
                inSection = SameName(*name, entry.section);
            } else if (const auto key = KeyName(current.content);
                       inSection && key && SameName(*key, entry.key)) {
                current.content = line;
                replaced = true;
            }
        }
        return replaced;
    }

    std::optional<std::size_t> lastSectionLine(std::string_view section) const {
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const auto name = SectionName(lines_[i].content);
            if (name && SameName(*name, section)) {
                found = i;
            }
        }
        return found;
    }

    std::size_t lastEntryOfSection(std::size_t sectionLine) const {
        std::size_t last = sectionLine;
        for (std::size_t i = sectionLine + 1; i < lines_.size(); ++i) {
            if (SectionName(lines_[i].content)) {
                break;
            }
            if (KeyName(lines_[i].content)) {
                last = i;
            }
        }
        return last;
    }

    void insertAfter(std::size_t index, const std::string& content) {
        if (lines_[index].end.empty()) {
            lines_[index].end = lineEnd_;
        }
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                      Line{content, lineEnd_});
    }

    void appendSection(const std::string& section, const std::string& content) {
        if (!lines_.empty()) {
            if (lines_.back().end.empty()) {
                lines_.back().end = lineEnd_;
            }
            lines_.push_back({"", lineEnd_});
        }
        lines_.push_back({"[" + section + "]", lineEnd_});
        lines_.push_back({content, lineEnd_});
    }

    std::vector<Line> lines_;
    std::string lineEnd_;
};

} // namespace

std::string storeIniEntries(std::string_view text, const std::vector<IniEntry>& entries) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    IniLines lines(text);
    for (const IniEntry& entry : entries) {
        lines.store(entry);
    }
    return lines.text();
}
