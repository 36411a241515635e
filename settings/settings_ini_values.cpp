#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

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

} // namespace

IniValues IniValues::Parse(std::string_view text) {
    CSimpleIniA ini;
    ini.SetUnicode(true);
    IniValues values;
    if (ini.LoadData(text.data(), text.size()) < 0) {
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
