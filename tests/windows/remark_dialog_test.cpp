// The remark's input box, answered as a user would: its title, prompt and
// buttons in Thai; "ตกลง" gives the text typed, "ยกเลิก" leaves the remark.

#include "windows/remark_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct SeenDialog {
    QString Title;
    QString Prompt;
    QString Text;
    QStringList Buttons;
};

// Waits for the input box, notes what it shows, types `text` and presses the
// button of the role given.
void AnswerRemark(SeenDialog& seen, const QString& text, QDialogButtonBox::ButtonRole role) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&seen, text, role, timer] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        timer->deleteLater();
        timer->stop();
        seen = {
            dialog->windowTitle(), dialog->findChild<QLabel*>()->text(), dialog->textValue(), {}};
        auto* box = dialog->findChild<QDialogButtonBox*>();
        for (QAbstractButton* button : box->buttons()) {
            seen.Buttons << button->text();
        }
        dialog->setTextValue(text);
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == role) {
                button->click();
            }
        }
    });
    timer->start(20);
}

} // namespace

TEST(RemarkDialog, ShowsTheRemarkWithThaiButtonsAndGivesTheTextOnlyOnOK) {
    const struct {
        QDialogButtonBox::ButtonRole Pressed;
        std::optional<QString> Given;
    } cases[] = {
        {QDialogButtonBox::AcceptRole, QStringLiteral("สำเนาถูกต้อง")},
        {QDialogButtonBox::RejectRole, std::nullopt},
    };
    for (const auto& c : cases) {
        SeenDialog seen;
        AnswerRemark(seen, QStringLiteral("สำเนาถูกต้อง"), c.Pressed);
        EXPECT_EQ(AskForRemark(nullptr, QStringLiteral("ใช้ในราชการตร.")), c.Given);
        EXPECT_EQ(seen.Title, QStringLiteral("แก้ไขหมายเหตุ"));
        EXPECT_EQ(seen.Prompt, QStringLiteral("ระบุข้อความที่ต้องการพิมพ์ลงในภาพ"));
        EXPECT_EQ(seen.Text, QStringLiteral("ใช้ในราชการตร."));
        EXPECT_EQ(seen.Buttons.join(" | ").toStdString(), "ตกลง | ยกเลิก");
    }
}
