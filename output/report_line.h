#pragma once

#include "output/parse_result.h"

#include <QString>

#include <optional>
#include <vector>

// One line of a report template cut into its parts:
//   keyword key=value key="quoted value" flag | content
struct ReportAttribute {
    QString Key;
    std::optional<QString> Value; // none for a flag such as "bold"
};

struct ReportTemplateLine {
    QString Keyword;
    std::vector<ReportAttribute> Attributes;
    std::optional<QString> Content; // the text after "|", escapes resolved
};

using ReportTemplateLineSplit = ParseResult<ReportTemplateLine>;

// Cuts a line that is neither blank nor a comment.
ReportTemplateLineSplit SplitTemplateLine(const QString& text);

// The content text with "\n" turned into a line break and "\\" into "\".
QString UnescapeContent(const QString& text);
