#include "windows/value_label.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVariant>

namespace {

const char* const kWholeText = "wholeText";
const char* const kCaption = "valueCaption";

// The caption and the whole value, either of which may be empty.
QString SpokenName(const QLabel& label, const QString& value) {
    const QString caption = label.property(kCaption).toString();
    return caption.isEmpty() || value.isEmpty() ? caption + value : caption + u' ' + value;
}

} // namespace

void ShowValue(QLabel& label, const QString& text) {
    label.ensurePolished();
    const QString shown =
        label.wordWrap()
            ? text
            : label.fontMetrics().elidedText(text, Qt::ElideRight, label.contentsRect().width());
    const bool cut = shown != text;
    label.setText(shown);
    label.setProperty(kWholeText, text);
    label.setToolTip(cut ? text : QString());
    label.setAccessibleName(SpokenName(label, text));
}

void SetValueCaption(QLabel& label, const QString& caption) {
    label.setProperty(kCaption, caption);
    label.setAccessibleName(SpokenName(label, WholeValue(label)));
}

QString WholeValue(const QLabel& label) {
    const QVariant whole = label.property(kWholeText);
    return whole.isValid() ? whole.toString() : label.text();
}

QString CutBetweenWords(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    const QString ellipsis = QStringLiteral("…");
    for (qsizetype blank = text.lastIndexOf(' '); blank > 0;
         blank = text.lastIndexOf(' ', blank - 1)) {
        const QString cut = text.left(blank) + QLatin1Char(' ') + ellipsis;
        if (metrics.horizontalAdvance(cut) <= width) {
            return cut;
        }
    }
    return ellipsis;
}
