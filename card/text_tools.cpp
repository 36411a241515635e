/*
 * Cuts card answers and delimited text into pieces, trims them and reads numbers from them. Input
 * that is too short or malformed gives an empty or absent result, not an error.
 */
#include "card/text_tools.h"

namespace {

// The cast keeps bytes above 0x7F, which can be negative as char, from being trimmed off UTF-8
// text.
bool IsFiller(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

std::string TrimText(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsFiller(text[begin])) {
        ++begin;
    }
    while (end > begin && IsFiller(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

// Empty parts are kept so that later ones hold their positions: a##b gives a, an empty part and b.
std::vector<std::string> SplitText(char delimiter, std::string_view text) {
    std::vector<std::string> parts;
    if (text.empty()) {
        return parts;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find(delimiter, start);
        if (found == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, found - start));
        start = found + 1;
    }
}

std::string PartOrEmpty(const std::vector<std::string>& parts, std::size_t index) {
    return index < parts.size() ? parts[index] : std::string();
}

std::optional<int> ParseDigits(std::string_view text) {
    // Nine digits at most fit a 32-bit int without overflow.
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// Positions count from 1 and include both ends: 9 to 16 is eight bytes from offset 8. A range
// running past the end is cut short. The view points into the caller's text, which must outlive
// it.
std::string_view ByteRange(std::string_view text, std::size_t first, std::size_t last) {
    if (first == 0 || first > text.size() || last < first) {
        return {};
    }
    return text.substr(first - 1, last - first + 1);
}
