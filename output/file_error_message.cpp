#include "output/file_error_message.h"

#include <QMessageBox>

namespace {

// The message names files and gives the file system's words: plain text,
// whatever characters a path holds.
QMessageBox* FileErrorBox(QWidget* parent, const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Warning, parent->windowTitle(), message,
                                QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("FileErrorMessage"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

} // namespace

QMessageBox* ShowFileErrorMessage(QWidget* parent, const QString& message) {
    QMessageBox* box = FileErrorBox(parent, message);
    box->setModal(false);
    box->show();
    return box;
}

void ShowFileErrorMessageAndWait(QWidget* parent, const QString& message) {
    FileErrorBox(parent, message)->exec();
}
