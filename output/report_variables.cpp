#include "output/report_variables.h"

FilledText FillVariablesWithPlaces(const QString& text, const GetValueHandler& getValue) {
    FilledText filled;
    QString& result = filled.Text;
    result.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'[', pos);
        if (open < 0) {
            break;
        }
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0) {
            break;
        }
        const qsizetype reopen = text.indexOf(u'[', open + 1);
        if (reopen >= 0 && reopen < close) {
            // "[a [Name]": the first bracket is plain text.
            result += text.mid(pos, reopen - pos);
            pos = reopen;
            continue;
        }
        result += text.mid(pos, open - pos);
        const QString name = text.mid(open + 1, close - open - 1);
        std::optional<QString> value;
        if (!name.isEmpty() && getValue) {
            value = getValue(name);
        }
        if (value) {
            filled.Values.push_back({result.size(), value->size()});
        }
        result += value ? *value : text.mid(open, close - open + 1);
        pos = close + 1;
        if (value && value->isEmpty() && pos < text.size() && text[pos] == u' ') {
            ++pos; // "[MyTR] [MyRD] ..." leaves no gap where the card has no lane
        }
    }
    result += text.mid(pos);
    return filled;
}

QString FillVariables(const QString& text, const GetValueHandler& getValue) {
    return FillVariablesWithPlaces(text, getValue).Text;
}
