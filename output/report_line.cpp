#include "output/report_line.h"

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

bool endsWord(QChar c) {
    return isBlank(c) || c == u'=' || c == u'|' || c == u'"';
}

// Reads characters from `text` starting at `pos` and leaves `pos` after them.
class LineReader {
public:
    explicit LineReader(const QString& text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    QChar peek() const { return text_[pos_]; }
    void skip() { ++pos_; }
    void skipBlanks() {
        while (!atEnd() && isBlank(peek()))
            ++pos_;
    }
    QString rest() const { return text_.mid(pos_); }

    QString word() {
        const qsizetype start = pos_;
        while (!atEnd() && !endsWord(peek()))
            ++pos_;
        return text_.mid(start, pos_ - start);
    }

    // A value in double quotes, with \" and \\ inside; none when unclosed.
    std::optional<QString> quoted() {
        QString value;
        for (++pos_; !atEnd(); ++pos_) {
            QChar c = peek();
            if (c == u'"') {
                ++pos_;
                return value;
            }
            if (c == u'\\' && pos_ + 1 < text_.size()) {
                c = text_[++pos_];
            }
            value += c;
        }
        return std::nullopt;
    }

private:
    const QString& text_;
    qsizetype pos_ = 0;
};

ReportTemplateLineSplit failure(const QString& message) {
    return {std::nullopt, message};
}

} // namespace

ReportTemplateLineSplit splitTemplateLine(const QString& text) {
    LineReader reader(text);
    ReportTemplateLine line;
    reader.skipBlanks();
    line.keyword = reader.word();
    if (line.keyword.isEmpty() ||
        (!reader.atEnd() && !isBlank(reader.peek()) && reader.peek() != u'|')) {
        return failure(QStringLiteral("a line must begin with a keyword"));
    }
    for (reader.skipBlanks(); !reader.atEnd(); reader.skipBlanks()) {
        if (reader.peek() == u'|') {
            reader.skip();
            line.content = unescapeContent(reader.rest().trimmed());
            break;
        }
        ReportAttribute attribute{reader.word(), std::nullopt};
        if (attribute.key.isEmpty()) {
            return failure(QStringLiteral("unexpected \"%1\"").arg(reader.peek()));
        }
        if (!reader.atEnd() && reader.peek() == u'=') {
            reader.skip();
            if (!reader.atEnd() && reader.peek() == u'"') {
                attribute.value = reader.quoted();
                if (!attribute.value) {
                    return failure(QStringLiteral("the quoted value of \"%1\" is not closed")
                                       .arg(attribute.key));
                }
            } else {
                attribute.value = reader.word();
            }
        }
        if (!reader.atEnd() && !isBlank(reader.peek()) && reader.peek() != u'|') {
            return failure(QStringLiteral("a blank is missing after \"%1\"").arg(attribute.key));
        }
        line.attributes.push_back(std::move(attribute));
    }
    return {std::move(line), {}};
}

QString unescapeContent(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            if (next == u'n' || next == u'\\') {
                result += next == u'n' ? QChar(u'\n') : QChar(u'\\');
                ++i;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}
