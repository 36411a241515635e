#include "card/formatting.h"

#include <array>

#include "card/text_tools.h"

namespace {

// Byte offset of the character at `index` (from 0), or the text's size when
// the text has fewer characters. Counting characters keeps a separator from
// landing inside a multi-byte character.
std::size_t CharacterOffset(std::string_view text, std::size_t index) {
    std::size_t offset = 0;
    for (std::size_t seen = 0; offset < text.size() && seen < index; ++seen) {
        ++offset;
        while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) {
            ++offset;
        }
    }
    return offset;
}

// Any CIDSTYLE outside 0 to 2 leaves the number ungrouped.
std::string_view CidSeparator(int cidStyle) {
    switch (cidStyle) {
    case 1:
        return " ";
    case 2:
        return "-";
    default:
        return "";
    }
}

constexpr std::array<std::array<std::string_view, 2>, 5> kSexForms = {{
    {"1", "2"},
    {"M", "F"},
    {"ช", "ญ"},
    {"Male", "Female"},
    {"ชาย", "หญิง"},
}};

constexpr std::array<std::string_view, 11> kReligions = {
    "ไม่นับถือศาสนา", "พุทธ", "อิสลาม",      "คริสต์", "พราหมณ์-ฮินดู", "ซิกข์",
    "ยิว",          "เชน", "โซโรอัสเตอร์", "บาไฮ", "ไม่ระบุ",
};

} // namespace

// Insertion runs from the back, so each position counts in the number as it
// came. A number too short for a position gets that separator at its end.
std::string formatCID(std::string_view cid, int cidStyle) {
    const std::string_view separator = CidSeparator(cidStyle);
    std::string text(cid);
    if (separator.empty()) {
        return text;
    }
    for (std::size_t position : {13, 11, 6, 2}) {
        const std::size_t at = CharacterOffset(text, position - 1);
        text = text.substr(0, at) + std::string(separator) + text.substr(at);
    }
    return text;
}

// A SEXFORM outside 0 to 4 writes the code digit (form 0); a code other than 1
// or 2 gives the empty text in every form.
std::string sexText(int sexCode, int sexForm) {
    if (sexCode != 1 && sexCode != 2) {
        return {};
    }
    const std::size_t form = (sexForm >= 0 && sexForm < static_cast<int>(kSexForms.size()))
                                 ? static_cast<std::size_t>(sexForm)
                                 : 0;
    return std::string(kSexForms[form][static_cast<std::size_t>(sexCode - 1)]);
}

// A code that is not one or two digits of value 0 to 10 gives the empty text.
std::string religionText(std::string_view religionCode) {
    const auto code = religionCode.size() <= 2 ? ParseDigits(religionCode) : std::nullopt;
    if (!code || *code >= static_cast<int>(kReligions.size())) {
        return {};
    }
    return std::string(kReligions[static_cast<std::size_t>(*code)]);
}

// Only a prefix that is really there is cut: a Bangkok province without
// "จังหวัด" or a bare moo number stays whole.
std::string stripPrefix(std::string_view value, std::string_view mainPrefix,
                        std::string_view alternativePrefix) {
    if (!alternativePrefix.empty() && value.starts_with(alternativePrefix)) {
        return std::string(value.substr(alternativePrefix.size()));
    }
    if (value.starts_with(mainPrefix)) {
        return std::string(value.substr(mainPrefix.size()));
    }
    return std::string(value);
}
