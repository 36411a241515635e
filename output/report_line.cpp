/*
 * Cuts one template line into a keyword, attributes and content, from left to right.
 * SplitTemplateLine drives a LineReader whose position only moves forward, and each step relies on
 * where the previous one stopped. The first fault ends the work with a message and no value. For
 * example, text x=5 bold | Hi gives the keyword text, x with the value 5, bold without a value,
 * and the content Hi.
 */
#include "output/report_line.h"

namespace {

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

bool EndsWord(QChar c) {
    return IsBlank(c) || c == u'=' || c == u'|' || c == u'"';
}

// Reads characters from `text` starting at `pos` and leaves `pos` after them.
class LineReader {
public:
    // Only a reference is kept, so the text must outlive the reader. Peek needs AtEnd to be false.
    explicit LineReader(const QString& text) : Text(text) {}

    bool AtEnd() const { return Pos >= Text.size(); }
    QChar Peek() const { return Text[Pos]; }
    void Skip() { ++Pos; }
    void SkipBlanks() {
        while (!AtEnd() && IsBlank(Peek()))
            ++Pos;
    }
    QString Rest() const { return Text.mid(Pos); }

    QString Word() {
        const qsizetype start = Pos;
        while (!AtEnd() && !EndsWord(Peek()))
            ++Pos;
        return Text.mid(start, Pos - start);
    }

    // A value in double quotes, with \" and \\ inside; none when unclosed.
    std::optional<QString> Quoted() {
        QString value;
        for (++Pos; !AtEnd(); ++Pos) {
            QChar c = Peek();
            if (c == u'"') {
                ++Pos;
                return value;
            }
            if (c == u'\\' && Pos + 1 < Text.size()) {
                // The character after a backslash is taken as it is, so a backslash in a quoted
                // value must be doubled: "a\b" gives ab.
                c = Text[++Pos];
            }
            value += c;
        }
        return std::nullopt;
    }

private:
    const QString& Text;
    qsizetype Pos = 0;
};

ReportTemplateLineSplit Failure(const QString& message) {
    return {std::nullopt, message};
}

} // namespace

ReportTemplateLineSplit SplitTemplateLine(const QString& text) {
    LineReader reader(text);
    ReportTemplateLine line;
    reader.SkipBlanks();
    line.Keyword = reader.Word();
    if (line.Keyword.isEmpty() ||
        (!reader.AtEnd() && !IsBlank(reader.Peek()) && reader.Peek() != u'|')) {
        return Failure(QStringLiteral("a line must begin with a keyword"));
    }
    for (reader.SkipBlanks(); !reader.AtEnd(); reader.SkipBlanks()) {
        if (reader.Peek() == u'|') {
            reader.Skip();
            // Trimming comes before unescaping, so a line break written as \n at the end is kept.
            // Later bars belong to the content.
            line.Content = UnescapeContent(reader.Rest().trimmed());
            break;
        }
        ReportAttribute attribute{reader.Word(), std::nullopt};
        if (attribute.Key.isEmpty()) {
            return Failure(QStringLiteral("unexpected \"%1\"").arg(reader.Peek()));
        }
        if (!reader.AtEnd() && reader.Peek() == u'=') {
            reader.Skip();
            if (!reader.AtEnd() && reader.Peek() == u'"') {
                attribute.Value = reader.Quoted();
                if (!attribute.Value) {
                    return Failure(QStringLiteral("the quoted value of \"%1\" is not closed")
                                       .arg(attribute.Key));
                }
            } else {
                // A key with nothing after its equals sign gets an empty value, which differs from
                // a flag's missing one.
                attribute.Value = reader.Word();
            }
        }
        // a=b=c stops here: Word ends b at the second equals sign, which is not a blank.
        if (!reader.AtEnd() && !IsBlank(reader.Peek()) && reader.Peek() != u'|') {
            return Failure(QStringLiteral("a blank is missing after \"%1\"").arg(attribute.Key));
        }
        line.Attributes.push_back(std::move(attribute));
    }
    return {std::move(line), {}};
}

QString UnescapeContent(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            if (next == u'n' || next == u'\\') {
                result += next == u'n' ? QChar(u'\n') : QChar(u'\\');
                // Both characters are used up, so \\n gives a backslash and an n, not a line
                // break. Other pairs such as \t stay unchanged.
                ++i;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}
