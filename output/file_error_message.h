#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// Shows a file error in words under the parent's title. Not modal: the window
// behind it goes on working (an automatic read continues) while it waits.
// The box goes when the user closes it.
QMessageBox* ShowFileErrorMessage(QWidget* parent, const QString& message);

// The same message, modal: for a moment after which nothing would show it any
// more (the program's end).
void ShowFileErrorMessageAndWait(QWidget* parent, const QString& message);
