// What a screen reader says of a value label: the whole value, cut on the
// screen or not, after the label's caption when it has one, and the caption
// alone while the label is empty.

#include "windows/value_label.h"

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
