#pragma once

#include <QString>

#include <optional>
#include <vector>

// One line of a report template cut into its parts:
//   keyword key=value key="quoted value" flag | content
struct TTemplateAttribute {
    QString key;
    std::optional<QString> value; // none for a flag such as "bold"
};

struct TTemplateLine {
    QString keyword;
    std::vector<TTemplateAttribute> attributes;
    std::optional<QString> content; // the text after "|", escapes resolved
};

struct TTemplateLineSplit {
    std::optional<TTemplateLine> line;
    QString error;
};

// Cuts a line that is neither blank nor a comment.
TTemplateLineSplit splitTemplateLine(const QString& text);

// The content text with "\n" turned into a line break and "\\" into "\".
QString unescapeContent(const QString& text);
