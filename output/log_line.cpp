#include "output/log_line.h"

#include <algorithm>
#include <array>
#include <vector>

#include "card/formatting.h"
#include "output/log_paths.h"
#include "settings/template_items.h"

namespace {

constexpr bool kThaiCalendar = true;

// Between double quotes, its own double quotes doubled, as a spreadsheet
// reads a field of a CSV file.
std::string Quoted(std::string_view value) {
    std::string quoted = "\"";
    for (const char c : value) {
        quoted += c;
        if (c == '"') {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// A value as one column: as it is, or quoted when it holds the separator, a
// double quote or a line break, any of which would end the column or the
// record early in a spreadsheet.
std::string Column(std::string_view value, std::string_view separator) {
    const bool plain = value.find_first_of("\"\r\n") == std::string_view::npos &&
                       value.find(separator) == std::string_view::npos;
    return plain ? std::string(value) : Quoted(value);
}

// The columns of the citizen, card and request numbers, always quoted.
constexpr std::array<std::size_t, 3> kQuotedColumns = {2, 24, 26};

// An age that could not be computed stays empty, as in the template layout.
std::string AgeColumn(const std::string& age) {
    return age.empty() ? age : age + " ปี";
}

std::string ThaiDate(const std::string& cardDate, const OutputStyles& styles) {
    return formatDate(cardDate, styles.DateStyle, kThaiCalendar);
}

std::vector<std::string> DefaultColumns(const ThaiNationalID& card, const OutputStyles& styles) {
    return {
        ThaiDate(card.DATESTAMP, styles),
        card.TIMESTAMP,
        formatCID(card.CID, styles.CidStyle),
        card.TPRE,
        card.TNAME,
        card.TMIDDLE + card.TLAST,
        card.EPRE,
        card.ENAME,
        card.EMIDDLE + card.ELAST,
        ThaiDate(card.BIRTH, styles),
        sexText(card.SEX, styles.SexForm),
        religionText(card.RELIGION),
        AgeColumn(card.AGECARD),
        AgeColumn(card.AGENOW),
        card.ADDRNO,
        card.ADDRMU,
        card.ADDRTR,
        card.ADDRSOI,
        card.ADDRRD,
        card.ADDRTB,
        card.ADDRAP,
        card.ADDRCW,
        ThaiDate(card.ISSUE, styles),
        ThaiDate(card.EXPIRY, styles),
        card.CARDNO,
        card.ORGREF,
        card.DOCREF,
        card.CUSTOM1,
        card.CUSTOM2,
        card.CUSTOM3,
        card.CUSTOM4,
    };
}

std::string TemplateItemText(const std::string& item, const ThaiNationalID& card,
                             const LogLineSettings& settings) {
    if (item == "PHOTO") {
        return PhotoFileText(settings.DataFolder, card.CID);
    }
    return fieldText(card, item, settings.Styles);
}

} // namespace

std::string buildLogLine(const ThaiNationalID& card, const LogLineSettings& settings,
                         bool photoReading) {
    std::vector<std::string> columns = DefaultColumns(card, settings.Styles);
    if (photoReading) {
        columns.push_back(PhotoFileText(settings.DataFolder, card.CID));
    }
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            line += settings.Separator;
        }
        const bool quoted =
            std::find(kQuotedColumns.begin(), kQuotedColumns.end(), i) != kQuotedColumns.end();
        line += quoted ? Quoted(columns[i]) : Column(columns[i], settings.Separator);
    }
    return line;
}

std::string buildTemplateLogLine(std::string_view templateText, const ThaiNationalID& card,
                                 const LogLineSettings& settings) {
    std::string line;
    for (const std::string& item : splitTemplate(templateText)) {
        if (RecogniseTemplateItem(item) == TemplateItemKind::FieldKey) {
            line += Column(TemplateItemText(item, card, settings), settings.Separator);
            line += settings.Separator;
        }
    }
    return line;
}
