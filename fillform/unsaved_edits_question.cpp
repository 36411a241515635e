#include "fillform/unsaved_edits_question.h"

#include <QMessageBox>
#include <QPushButton>

UnsavedEditsAnswer AskToSaveEdits(QWidget* parent) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Please Confirm"),
                    QStringLiteral("บันทึก Template ที่แก้ไขหรือไม่"), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("UnsavedEditsQuestion"));
    QPushButton* save = box.addButton(QStringLiteral("บันทึก"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("ไม่บันทึก"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("ยกเลิก"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) {
        return UnsavedEditsAnswer::Save;
    }
    return box.clickedButton() == discard ? UnsavedEditsAnswer::Discard
                                          : UnsavedEditsAnswer::Cancel;
}
