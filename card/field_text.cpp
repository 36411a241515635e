#include "card/field_text.h"

#include "card/formatting.h"

namespace {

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

enum class Kind { Text, Version, CitizenNumber, Date, Sex, Religion, AddressPart, Age, Photo };

struct KeyRule {
    std::string_view key;
    Kind kind;
    const std::string ThaiNationalID::*field;
    std::string_view mainPrefix;
    std::string_view alternativePrefix;
};

using R = ThaiNationalID;

const KeyRule kKeyRules[] = {
    {"VER", Kind::Version, nullptr, {}, {}},
    {"CID", Kind::CitizenNumber, &R::CID, {}, {}},
    {"TFULL", Kind::Text, &R::TFULL, {}, {}},
    {"TPRE", Kind::Text, &R::TPRE, {}, {}},
    {"TNAME", Kind::Text, &R::TNAME, {}, {}},
    {"TMIDDLE", Kind::Text, &R::TMIDDLE, {}, {}},
    {"TLAST", Kind::Text, &R::TLAST, {}, {}},
    {"EFULL", Kind::Text, &R::EFULL, {}, {}},
    {"EPRE", Kind::Text, &R::EPRE, {}, {}},
    {"ENAME", Kind::Text, &R::ENAME, {}, {}},
    {"EMIDDLE", Kind::Text, &R::EMIDDLE, {}, {}},
    {"ELAST", Kind::Text, &R::ELAST, {}, {}},
    {"BIRTH", Kind::Date, &R::BIRTH, {}, {}},
    {"SEX", Kind::Sex, nullptr, {}, {}},
    {"CARDNO", Kind::Text, &R::CARDNO, {}, {}},
    {"ADDRESS", Kind::Text, &R::ADDRESS, {}, {}},
    {"ADDRNO", Kind::Text, &R::ADDRNO, {}, {}},
    {"ADDRMU", Kind::AddressPart, &R::ADDRMU, "หมู่ที่ ", {}},
    {"ADDRTR", Kind::AddressPart, &R::ADDRTR, "ตรอก", {}},
    {"ADDRSOI", Kind::AddressPart, &R::ADDRSOI, "ซอย", {}},
    {"ADDRRD", Kind::AddressPart, &R::ADDRRD, "ถนน", {}},
    {"ADDRTB", Kind::AddressPart, &R::ADDRTB, "แขวง", "ตำบล"},
    {"ADDRAP", Kind::AddressPart, &R::ADDRAP, "เขต", "อำเภอ"},
    {"ADDRCW", Kind::AddressPart, &R::ADDRCW, "จังหวัด", {}},
    {"DOCREF", Kind::Text, &R::DOCREF, {}, {}},
    {"ORGREF", Kind::Text, &R::ORGREF, {}, {}},
    {"ISSUE", Kind::Date, &R::ISSUE, {}, {}},
    {"EXPIRY", Kind::Date, &R::EXPIRY, {}, {}},
    {"RELIGION", Kind::Religion, &R::RELIGION, {}, {}},
    {"AGECARD", Kind::Age, &R::AGECARD, {}, {}},
    {"AGENOW", Kind::Age, &R::AGENOW, {}, {}},
    {"DATESTAMP", Kind::Date, &R::DATESTAMP, {}, {}},
    {"TIMESTAMP", Kind::Text, &R::TIMESTAMP, {}, {}},
    {"CUSTOM1", Kind::Text, &R::CUSTOM1, {}, {}},
    {"CUSTOM2", Kind::Text, &R::CUSTOM2, {}, {}},
    {"CUSTOM3", Kind::Text, &R::CUSTOM3, {}, {}},
    {"CUSTOM4", Kind::Text, &R::CUSTOM4, {}, {}},
    {"PHOTO", Kind::Photo, nullptr, {}, {}},
};

const KeyRule* FindRule(std::string_view key) {
    for (const KeyRule& rule : kKeyRules) {
        if (rule.key == key) {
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
    const DataType type = DataTypeOf(styles.dataType);
    const bool formatted = type != DataType::Raw;
    switch (rule.kind) {
    case Kind::Text:
        return card.*rule.field;
    case Kind::Version:
        return std::to_string(card.VER);
    case Kind::CitizenNumber:
        return formatted ? formatCID(card.CID, styles.cidStyle) : card.CID;
    case Kind::Date:
        return formatted ? formatDate(card.*rule.field, styles.dateStyle, styles.thaiCalendar)
                         : card.*rule.field;
    case Kind::Sex:
        return formatted ? sexText(card.SEX, styles.sexForm) : std::to_string(card.SEX);
    case Kind::Religion:
        return formatted ? religionText(card.RELIGION) : card.RELIGION;
    case Kind::AddressPart:
        return type == DataType::PrefixesCut
                   ? stripPrefix(card.*rule.field, rule.mainPrefix, rule.alternativePrefix)
                   : card.*rule.field;
    case Kind::Age:
        return type == DataType::PrefixesCut ? card.*rule.field : AgeWithUnit(card.*rule.field);
    case Kind::Photo:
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
