/*
 * Turns one field of a card record into the text to show for its key. A linear search finds the
 * key's rule in a fixed table; the rule's kind, together with the data type taken from the styles,
 * then decides how the stored value is written. No state is kept between calls, so the result
 * depends on the arguments alone.
 */
#include "card/field_text.h"

#include "card/formatting.h"

namespace {

// PrefixesCut formats whatever Formatted does; it differs only in cutting address prefixes and
// leaving ages without their unit.
enum class DataType { Raw, Formatted, PrefixesCut };

// DATATYPE -1 (nothing ticked) or any other value outside 0 to 2 is read as
// 0, the setting's default: the values exactly as the card holds them.
DataType DataTypeOf(int dataType) {
    switch (dataType) {
    case 1:
        return DataType::Formatted;
    case 2:
        return DataType::PrefixesCut;
    default:
        return DataType::Raw;
    }
}

enum class ValueKind { Text, Version, CitizenNumber, Date, Sex, Religion, AddressPart, Age, Photo };

// Field is null for the version, the sex and the photo, so their branches in RuleText must not
// read through it. Only AddressPart uses the two prefixes.
struct KeyRule {
    std::string_view Key;
    ValueKind Kind;
    const std::string ThaiNationalID::*Field;
    std::string_view MainPrefix;
    std::string_view AlternativePrefix;
};

using R = ThaiNationalID;

// Holds the same keys as kFieldKeys; a key listed there but absent here would give the empty text.
// The ADDRMU prefix ends in a blank, so cutting it leaves the bare number. ADDRTB and ADDRAP have
// two possible prefixes, and stripPrefix tries the alternative first.
const KeyRule kKeyRules[] = {
    {"VER", ValueKind::Version, nullptr, {}, {}},
    {"CID", ValueKind::CitizenNumber, &R::CID, {}, {}},
    {"TFULL", ValueKind::Text, &R::TFULL, {}, {}},
    {"TPRE", ValueKind::Text, &R::TPRE, {}, {}},
    {"TNAME", ValueKind::Text, &R::TNAME, {}, {}},
    {"TMIDDLE", ValueKind::Text, &R::TMIDDLE, {}, {}},
    {"TLAST", ValueKind::Text, &R::TLAST, {}, {}},
    {"EFULL", ValueKind::Text, &R::EFULL, {}, {}},
    {"EPRE", ValueKind::Text, &R::EPRE, {}, {}},
    {"ENAME", ValueKind::Text, &R::ENAME, {}, {}},
    {"EMIDDLE", ValueKind::Text, &R::EMIDDLE, {}, {}},
    {"ELAST", ValueKind::Text, &R::ELAST, {}, {}},
    {"BIRTH", ValueKind::Date, &R::BIRTH, {}, {}},
    {"SEX", ValueKind::Sex, nullptr, {}, {}},
    {"CARDNO", ValueKind::Text, &R::CARDNO, {}, {}},
    {"ADDRESS", ValueKind::Text, &R::ADDRESS, {}, {}},
    {"ADDRNO", ValueKind::Text, &R::ADDRNO, {}, {}},
    {"ADDRMU", ValueKind::AddressPart, &R::ADDRMU, "หมู่ที่ ", {}},
    {"ADDRTR", ValueKind::AddressPart, &R::ADDRTR, "ตรอก", {}},
    {"ADDRSOI", ValueKind::AddressPart, &R::ADDRSOI, "ซอย", {}},
    {"ADDRRD", ValueKind::AddressPart, &R::ADDRRD, "ถนน", {}},
    {"ADDRTB", ValueKind::AddressPart, &R::ADDRTB, "แขวง", "ตำบล"},
    {"ADDRAP", ValueKind::AddressPart, &R::ADDRAP, "เขต", "อำเภอ"},
    {"ADDRCW", ValueKind::AddressPart, &R::ADDRCW, "จังหวัด", {}},
    {"DOCREF", ValueKind::Text, &R::DOCREF, {}, {}},
    {"ORGREF", ValueKind::Text, &R::ORGREF, {}, {}},
    {"ISSUE", ValueKind::Date, &R::ISSUE, {}, {}},
    {"EXPIRY", ValueKind::Date, &R::EXPIRY, {}, {}},
    {"RELIGION", ValueKind::Religion, &R::RELIGION, {}, {}},
    {"AGECARD", ValueKind::Age, &R::AGECARD, {}, {}},
    {"AGENOW", ValueKind::Age, &R::AGENOW, {}, {}},
    {"DATESTAMP", ValueKind::Date, &R::DATESTAMP, {}, {}},
    {"TIMESTAMP", ValueKind::Text, &R::TIMESTAMP, {}, {}},
    {"CUSTOM1", ValueKind::Text, &R::CUSTOM1, {}, {}},
    {"CUSTOM2", ValueKind::Text, &R::CUSTOM2, {}, {}},
    {"CUSTOM3", ValueKind::Text, &R::CUSTOM3, {}, {}},
    {"CUSTOM4", ValueKind::Text, &R::CUSTOM4, {}, {}},
    {"PHOTO", ValueKind::Photo, nullptr, {}, {}},
};

// The match is exact, so a lower-case key finds nothing. The pointer refers to the static table
// and stays valid after the call.
const KeyRule* FindRule(std::string_view key) {
    for (const KeyRule& rule : kKeyRules) {
        if (rule.Key == key) {
            return &rule;
        }
    }
    return nullptr;
}

// An age that could not be computed stays empty rather than a bare unit.
std::string AgeWithUnit(const std::string& age) {
    return age.empty() ? age : age + " ปี";
}

std::string RuleText(const KeyRule& rule, const ThaiNationalID& card, const OutputStyles& styles) {
    const DataType type = DataTypeOf(styles.DataType);
    const bool formatted = type != DataType::Raw;
    switch (rule.Kind) {
    case ValueKind::Text:
        return card.*rule.Field;
    case ValueKind::Version:
        return std::to_string(card.VER);
    case ValueKind::CitizenNumber:
        // In CID style 2, 1234567890123 becomes 1-2345-67890-12-3.
        return formatted ? formatCID(card.CID, styles.CidStyle) : card.CID;
    case ValueKind::Date:
        // In date style 2, 25600105 becomes 5/01/2560 in the Thai calendar and 5/01/2017 in the
        // English one. A value that is not eight bytes long gives the empty text here, but shows
        // unchanged when raw.
        return formatted ? formatDate(card.*rule.Field, styles.DateStyle, styles.thaiCalendar)
                         : card.*rule.Field;
    case ValueKind::Sex:
        // Code 0, stored for an unreadable sex, shows as 0 when raw and as the empty text when
        // formatted.
        return formatted ? sexText(card.SEX, styles.SexForm) : std::to_string(card.SEX);
    case ValueKind::Religion:
        return formatted ? religionText(card.RELIGION) : card.RELIGION;
    case ValueKind::AddressPart:
        return type == DataType::PrefixesCut
                   ? stripPrefix(card.*rule.Field, rule.MainPrefix, rule.AlternativePrefix)
                   : card.*rule.Field;
    case ValueKind::Age:
        // The raw type adds the unit too: 34 gives "34 ปี" under types 0 and 1, and plain 34 under
        // type 2.
        return type == DataType::PrefixesCut ? card.*rule.Field : AgeWithUnit(card.*rule.Field);
    case ValueKind::Photo:
        return {};
    }
    return {};
}

} // namespace

std::string fieldText(const ThaiNationalID& card, std::string_view key,
                      const OutputStyles& styles) {
    const KeyRule* rule = FindRule(key);
    return rule == nullptr ? std::string() : RuleText(*rule, card, styles);
}
