/*
 * Runs a modal question box and turns the button that ended it into a yes or no.
 */
#include "windows/confirm_dialog.h"

#include <QMessageBox>
#include <QPushButton>

bool Confirm(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Please Confirm"), message,
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("ConfirmDialog"));
    QPushButton* yes = box.addButton(QStringLiteral("ใช่"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("ไม่ใช่"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    // With custom buttons the value of exec() is opaque, so the clicked button itself is compared.
    return box.clickedButton() == yes;
}
