// The main window by keyboard and by screen reader: the toolbar's shortcuts
// and focus, the value labels that Enter puts into the QR Code, and the names
// that assistive tools read for controls that show no text of their own.

#include "ui_main_window.h"
#include "windows/main_window.h"
#include "windows/value_label.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QToolButton>

namespace {

struct ActionKeys {
    QAction* Action;
    QString Name;
    QKeySequence Keys;
};

// A label that can be clicked shows the keyboard's focus by its background;
// its own look is kept otherwise.
void MakeFocusable(QLabel* label) {
    label->setFocusPolicy(Qt::TabFocus);
    label->setStyleSheet(QStringLiteral("QLabel { %1 } QLabel:focus { background-color: #ffffc0; }")
                             .arg(label->styleSheet()));
}

bool IsActivationKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

} // namespace

void TForm1::SetUpKeyboard() {
    const std::array actions{
        ActionKeys{ui->btRUN, QStringLiteral("โหมดการทำงาน"), QKeySequence(Qt::CTRL | Qt::Key_M)},
        ActionKeys{ui->btAutoSave, QStringLiteral("บันทึกลงไฟล์"), QKeySequence(Qt::CTRL | Qt::Key_S)},
        ActionKeys{ui->btReadPic, QStringLiteral("อ่านข้อมูลภาพถ่าย"),
                   QKeySequence(Qt::CTRL | Qt::Key_I)},
        ActionKeys{ui->btPrint, QStringLiteral("พิมพ์เอกสาร"), QKeySequence(Qt::CTRL | Qt::Key_P)},
        ActionKeys{ui->btnOption, QStringLiteral("การตั้งค่า"),
                   QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        ActionKeys{ui->btInfo, QStringLiteral("เกี่ยวกับโปรแกรม"), QKeySequence(Qt::Key_F1)},
        ActionKeys{ui->btnFillform, QStringLiteral("เริ่มใช้โหมด Fill form"),
                   QKeySequence(Qt::Key_F11)},
    };
    for (const ActionKeys& keys : actions) {
        // The buttons show icons only: the text is what a screen reader says.
        keys.Action->setText(keys.Name);
        keys.Action->setShortcut(keys.Keys);
        SetTip(keys.Action, keys.Action->toolTip());
        if (QWidget* button = ui->TBar->widgetForAction(keys.Action)) {
            button->setFocusPolicy(Qt::TabFocus);
        }
    }
    ui->btnStart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    ui->btnStart->setToolTip(QStringLiteral("อ่านบัตร (%1)")
                                 .arg(ui->btnStart->shortcut().toString(QKeySequence::NativeText)));
    // F10 leads to the toolbar, as it leads to a menu bar elsewhere.
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this, [this] {
        if (QWidget* first = ui->TBar->widgetForAction(ui->btRUN)) {
            first->setFocus(Qt::ShortcutFocusReason);
        }
    });
    for (QLabel* label : ClickableLabels()) {
        MakeFocusable(label);
    }
    MakeFocusable(ui->picREM);
}

// The tooltip of a toolbar action, with its shortcut.
void TForm1::SetTip(QAction* action, const QString& tip) {
    const QString keys = action->shortcut().toString(QKeySequence::NativeText);
    action->setToolTip(keys.isEmpty() ? tip : QStringLiteral("%1 (%2)").arg(tip, keys));
}

void TForm1::NameControls() {
    ui->txtDataPath->setAccessibleName(ui->lbDataPathCaption->text());
    ui->btnSelFolder->setAccessibleName(QStringLiteral("เลือกที่เก็บแฟ้มข้อมูล"));
    ui->btnSelFolder->setToolTip(ui->btnSelFolder->accessibleName());
    const std::array boxes{ui->ckCust1, ui->ckCust2, ui->ckCust3, ui->ckCust4};
    const std::array edits{ui->txtCustom1, ui->txtCustom2, ui->txtCustom3, ui->txtCustom4};
    for (std::size_t n = 0; n < boxes.size(); ++n) {
        edits[n]->setAccessibleName(QStringLiteral("ข้อความ") + boxes[n]->text());
    }
    for (QLabel* label : ClickableLabels()) {
        SetValueCaption(*label, CaptionOf(label).trimmed());
    }
    ui->MyPIC->setAccessibleName(kPhotoName);
    ui->picREM->setAccessibleName(QStringLiteral("หมายเหตุบนภาพ"));
    ui->picREM->setAccessibleDescription(ui->picREM->toolTip());
    ui->LogMemo->setAccessibleName(ui->GroupBox1->title());
    ui->pgBar->setAccessibleName(QStringLiteral("การอ่านภาพถ่าย"));
}

// Enter or Space on a focused value label does what its click does.
bool TForm1::ActivateByKey(QLabel* label, const QEvent* event) {
    if (!IsActivationKey(event)) {
        return false;
    }
    if (label == ui->picREM) {
        picREMDblClick();
    } else {
        ShowInQRCode(label);
    }
    return true;
}
