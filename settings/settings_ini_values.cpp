#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <charconv>

#include "settings/settings_ini_values.h"

namespace {

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

// One map key for a section and key pair; a line break cannot occur in either.
std::string EntryName(std::string_view section, std::string_view key) {
    return UpperAscii(section) + "\n" + UpperAscii(key);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The text with the lines that the writer of the settings (StoreIniEntries)
// sees. The INI reader alone would end the file at a NUL, where the writer
// goes on, and would read a "[" without "]" on through the line ends that
// follow it. Here a NUL is a blank, and such a line opens a section without
// a name, which holds none of the program's keys.
std::string LinesAsWritten(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::string lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        std::string line(text.substr(0, end));
        std::replace(line.begin(), line.end(), '\0', ' ');
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '[' &&
            line.find(']') == std::string::npos) {
            line = "[ ]";
        }
        lines += line;
        lines += text.substr(end, 1);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

} // namespace

IniValues IniValues::Parse(std::string_view text) {
    CSimpleIniA ini;
    ini.SetUnicode(true);
    IniValues values;
    const std::string data = LinesAsWritten(text);
    if (ini.LoadData(data.data(), data.size()) < 0) {
        return values;
    }
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    for (const auto& section : sections) {
        CSimpleIniA::TNamesDepend keys;
        ini.GetAllKeys(section.pItem, keys);
        for (const auto& key : keys) {
            const char* value = ini.GetValue(section.pItem, key.pItem, "");
            values.Values[EntryName(section.pItem, key.pItem)] = value;
        }
    }
    return values;
}

std::optional<std::string> IniValues::Find(std::string_view section, std::string_view key) const {
    const auto found = Values.find(EntryName(section, key));
    if (found == Values.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool IniValues::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    return IniBool(Find(section, key), fallback);
}

int IniValues::ReadInt(std::string_view section, std::string_view key, int fallback) const {
    return IniInt(Find(section, key), fallback);
}

std::string IniValues::ReadText(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    auto value = Find(section, key);
    return value ? *value : std::string(fallback);
}

bool IniBool(const std::optional<std::string>& value, bool fallback) {
    if (!value || value->empty()) {
        return fallback;
    }
    return value->front() == '1';
}

int IniInt(const std::optional<std::string>& value, int fallback) {
    if (!value || value->empty()) {
        return fallback;
    }
    std::string_view digits = *value;
    if (digits.front() == '+') {
        digits.remove_prefix(1);
        if (digits.empty() || digits.front() == '-') {
            return fallback;
        }
    }
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    const bool whole = error == std::errc() && end == digits.data() + digits.size();
    return whole ? number : fallback;
}
