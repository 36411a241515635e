#include "output/file_error_message.h"

#include <QMessageBox>

void ShowFileErrorMessage(QWidget* parent, const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Warning, parent->windowTitle(), message,
                                QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("FileErrorMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
