#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Removes every leading and trailing character whose code is 32 or less.
std::string TrimText(std::string_view text);

// Cuts the text at every delimiter. Blanks are kept and empty parts count; a
// text ending with the delimiter has an empty last part and the empty text has
// no parts at all.
std::vector<std::string> SplitText(char delimiter, std::string_view text);

// The part with the given index (from 0), or the empty text when there are
// fewer parts.
std::string PartOrEmpty(const std::vector<std::string>& parts, std::size_t index);

// The value of a text made only of one to nine ASCII digits.
std::optional<int> ParseDigits(std::string_view text);

// Bytes first to last (1-based, inclusive) of the text; the bytes that exist
// when the text is shorter.
std::string_view ByteRange(std::string_view text, std::size_t first, std::size_t last);
