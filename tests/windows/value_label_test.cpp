// Long values in one-line labels and panels: cut where they must be, whole
// where the user looks for them, and what a screen reader says of them: the
// label's caption, then the whole value.
#include "windows/value_label.h"

#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

const QString kLong = QStringLiteral("นางสาวประภัสสร ณ อยุธยา ศรีสวัสดิ์วงศ์ไพบูลย์");

struct NameCase {
    const char* Why;
    QString Caption;
    QString Value;
    QString Name;
};

} // namespace

TEST(ValueLabel, ScreenReadersGetTheCaptionThenTheWholeValue) {
    const NameCase cases[] = {
        {"empty, with a caption", "เพศ", "", "เพศ"},
        {"a value that fits", "เพศ", "ชาย", "เพศ ชาย"},
        {"a value cut on the screen", "ชื่อตัวและชื่อสกุล", kLong, "ชื่อตัวและชื่อสกุล " + kLong},
        {"no caption, a value cut", "", kLong, kLong},
        {"no caption, empty", "", "", ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.Why);
        QLabel label;
        label.resize(80, 20);
        SetValueCaption(label, c.Caption);
        ShowValue(label, c.Value);
        EXPECT_EQ(label.accessibleName(), c.Name);
        EXPECT_EQ(WholeValue(label), c.Value);
    }
}

TEST(ValueLabel, ACaptionGivenAfterTheValueComesBeforeIt) {
    QLabel label;
    label.resize(80, 20);
    ShowValue(label, QStringLiteral("1/1/2500"));
    SetValueCaption(label, QStringLiteral("เกิดวันที่"));
    EXPECT_EQ(label.accessibleName(), QStringLiteral("เกิดวันที่ 1/1/2500"));
}

TEST(ValueLabel, ALongValueIsCutWithAnEllipsisAndKeptWholeInItsTooltip) {
    QLabel label;
    label.resize(120, 20);
    const QString name = "นางสาว ประภัสสรวรรณ กาญจนาภิเษก ศรีสุวรรณภูมิพัฒนาวงศ์ไพศาล";
    ShowValue(label, name);
    EXPECT_TRUE(label.text().endsWith("…")) << label.text().toStdString();
    EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), 120);
    EXPECT_EQ(label.toolTip(), name);
    EXPECT_EQ(label.accessibleName(), name);
    EXPECT_EQ(WholeValue(label), name) << "what the QR Code takes";

    ShowValue(label, "ชาย");
    EXPECT_EQ(label.text(), "ชาย");
    EXPECT_EQ(label.toolTip(), "") << "a value that fits needs no tooltip";
    EXPECT_EQ(label.accessibleName(), "ชาย");
    EXPECT_EQ(WholeValue(label), "ชาย");
}

TEST(ValueLabel, AnAnswerToResetIsCutBetweenItsBytes) {
    const QFontMetrics metrics{QFont()};
    const QString atr = "ATR: 3B FF 96 00 00 81 31 FE 43 80 31 80 65 B0 84 56 51 10 12 0F FE 82 "
                        "90 00 8A";
    // Widths in the default font's own measure: it differs between systems.
    for (const char* fitting : {"ATR: 3B …", "ATR: 3B FF 96 00 …", "ATR: 3B FF 96 00 00 81 31 …",
                                "ATR: 3B FF 96 00 00 81 31 FE 43 80 31 80 …"}) {
        const int width = metrics.horizontalAdvance(QString::fromUtf8(fitting)) + 1;
        const QString shown = CutBetweenWords(atr, metrics, width);
        SCOPED_TRACE(shown.toStdString());
        EXPECT_LE(metrics.horizontalAdvance(shown), width);
        ASSERT_TRUE(shown.endsWith(" …"));
        const QString kept = shown.chopped(2);
        EXPECT_TRUE(atr.startsWith(kept + " ")) << "never inside a byte";
    }
    EXPECT_EQ(CutBetweenWords(atr, metrics, 5000), atr);
}
