#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// The values of one reading of INI text. Section and key names match whatever
// their letter case; values are as written, without the blanks around them.
// Quotes are part of the value. Of a key written twice in one section the
// last value counts.
class IniValues {
public:
    // Reads INI text: UTF-8 with or without a byte-order mark, CR LF, LF or CR
    // line ends, comment lines beginning with ";" or "#". A NUL reads as a
    // blank.
    static IniValues Parse(std::string_view text);

    // The stored value, or nothing when the key is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    // True when the value begins with "1", false for any other non-empty
    // value, the fallback for a missing or empty one.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

    // The value when it is a whole decimal number within int (an optional
    // sign, then digits only), the fallback otherwise.
    int ReadInt(std::string_view section, std::string_view key, int fallback) const;

    // The value as it is, the fallback when the key is missing.
    std::string ReadText(std::string_view section, std::string_view key,
                         std::string_view fallback = {}) const;

private:
    std::map<std::string, std::string> Values;
};

// The reading rules on their own, for a value that may be missing.
bool IniBool(const std::optional<std::string>& value, bool fallback);
int IniInt(const std::optional<std::string>& value, int fallback);
