#include "card/field_decoding.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "card/cp874.h"
#include "card/field_composition.h"
#include "card/text_tools.h"

namespace {

// Digits, dates and reference numbers are stored as the card gives them. They
// are plain ASCII on every real card; a stray byte above 0x7F is read in the
// card's code page so that no stored text is ever invalid UTF-8.
std::string CardText(std::string_view bytes) {
    return Cp874ToUtf8(bytes);
}

std::string ConvertedPart(const std::vector<std::string>& parts, std::size_t index) {
    return TrimText(PartOrEmpty(parts, index));
}

// A number the card should hold as ASCII digits. Anything else (no bytes, a
// letter, a blank in the middle) stores 0, which no card uses for the version
// or the sex, so later layers can tell that the value was unreadable.
std::uint8_t CardNumber(std::string_view bytes) {
    const std::optional<int> value = ParseDigits(TrimText(bytes));
    return static_cast<std::uint8_t>(value.value_or(0) & 0xFF);
}

// Puts a dash so that it becomes the character at `position` (from 1), or at
// the end of a text too short for that.
void InsertDash(std::string& text, std::size_t position) {
    text.insert(std::min(position - 1, text.size()), 1, '-');
}

void DecodeVersion(ThaiNationalID& record, std::string_view answer) {
    record.VER = CardNumber(ByteRange(answer, 1, 4));
}

void DecodeCitizenNumber(ThaiNationalID& record, std::string_view answer) {
    record.CID = CardText(ByteRange(answer, 1, 13));
}

void DecodeCardNumber(ThaiNationalID& record, std::string_view answer) {
    std::string number(ByteRange(answer, 1, 14));
    InsertDash(number, 7);
    InsertDash(number, 5);
    record.CARDNO = CardText(number);
}

// Missing parts (fewer "#" than parts) are empty.
void DecodeAddress(ThaiNationalID& record, std::string_view answer) {
    const auto parts = SplitText('#', Cp874ToUtf8(ByteRange(answer, 1, 160)));
    std::string* const fields[] = {&record.ADDRNO, &record.ADDRMU, &record.ADDRTR, &record.ADDRSOI,
                                   &record.ADDRRD, &record.ADDRTB, &record.ADDRAP, &record.ADDRCW};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        *fields[i] = ConvertedPart(parts, i);
    }
    record.ADDRESS = ComposeAddress(record);
}

struct NameParts {
    std::string Title;
    std::string First;
    std::string Middle;
    std::string Last;
};

// Missing parts (fewer "#" than parts) are empty.
NameParts SplitName(std::string_view raw) {
    const auto parts = SplitText('#', Cp874ToUtf8(raw));
    return {ConvertedPart(parts, 0), ConvertedPart(parts, 1), ConvertedPart(parts, 2),
            ConvertedPart(parts, 3)};
}

} // namespace

void DecodeNames(ThaiNationalID& record, std::string_view answer) {
    NameParts thai = SplitName(ByteRange(answer, 1, 100));
    NameParts english = SplitName(ByteRange(answer, 101, 200));
    record.BIRTH = CardText(ByteRange(answer, 201, 208));
    record.SEX = CardNumber(ByteRange(answer, 209, 209));

    record.TFULL = ComposeFullName(thai.Title, thai.First, thai.Middle, thai.Last);
    record.TPRE = std::move(thai.Title);
    record.TNAME = std::move(thai.First);
    record.TMIDDLE = std::move(thai.Middle);
    record.TLAST = std::move(thai.Last);

    record.EFULL = ComposeFullName(english.Title, english.First, english.Middle, english.Last);
    record.EPRE = std::move(english.Title);
    record.ENAME = std::move(english.First);
    record.EMIDDLE = std::move(english.Middle);
    record.ELAST = std::move(english.Last);
}

// A place of issue without "/" is just its first part.
void DecodeIssuer(ThaiNationalID& record, std::string_view answer) {
    std::string reference(ByteRange(answer, 1, 20));
    InsertDash(reference, 6);
    InsertDash(reference, 5);
    record.DOCREF = Cp874ToUtf8(reference);

    const auto place = SplitText('/', Cp874ToUtf8(ByteRange(answer, 21, 120)));
    record.ORGREF = TrimText(PartOrEmpty(place, 0) + " " + PartOrEmpty(place, 1));
}

void DecodeDates(ThaiNationalID& record, std::string_view answer) {
    record.ISSUE = CardText(ByteRange(answer, 1, 8));
    record.EXPIRY = CardText(ByteRange(answer, 9, 16));
    record.RELIGION = CardText(ByteRange(answer, 17, 18));
}

void StoreField(ThaiNationalID& record, int index, std::string_view answer) {
    switch (index) {
    case 0:
        DecodeVersion(record, answer);
        break;
    case 1:
        DecodeCitizenNumber(record, answer);
        break;
    case 2:
        DecodeNames(record, answer);
        break;
    case 3:
        DecodeCardNumber(record, answer);
        break;
    case 4:
        DecodeAddress(record, answer);
        break;
    case 5:
        DecodeIssuer(record, answer);
        break;
    case 6:
        DecodeDates(record, answer);
        break;
    default:
        break;
    }
}
