#pragma once

#include <string>
#include <string_view>
#include <vector>

// One key to store: section, key and the value as text.
struct IniEntry {
    std::string Section;
    std::string Key;
    std::string Value;
};

// The INI text with the entries stored in it, in their order. Lines end
// where IniValues::Parse ends them (LF, CR LF or a CR alone). Every other
// line (keys, comments, blank lines, line ends) stays exactly as it was; a
// byte-order mark is dropped. An existing key's line is replaced in place (each
// line of it, if the key is there twice); a new key goes after the last key of
// its section, a new section at the end. Line breaks inside a value become
// blanks, so that a value can never add lines of its own to the file. New lines
// end like the text's first line (CR LF or LF).
std::string StoreIniEntries(std::string_view text, const std::vector<IniEntry>& entries);
