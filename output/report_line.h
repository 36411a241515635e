#pragma once

#include <QString>

#include <optional>
#include <vector>

// One line of a report template cut into its parts:
//   keyword key=value key="quoted value" flag | content
struct ReportAttribute {
    QString key;
    std::optional<QString> value; // none for a flag such as "bold"
};

struct ReportTemplateLine {
    QString keyword;
    std::vector<ReportAttribute> attributes;
    std::optional<QString> content; // the text after "|", escapes resolved
};

struct ReportTemplateLineSplit {
    std::optional<ReportTemplateLine> line;
    QString error;
};

// Cuts a line that is neither blank nor a comment.
ReportTemplateLineSplit splitTemplateLine(const QString& text);

// The content text with "\n" turned into a line break and "\\" into "\".
QString unescapeContent(const QString& text);
