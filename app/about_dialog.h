#pragma once

#include "ui_about_dialog.h"

#include <QDialog>

// The about dialog: what the program is and how to reach its makers. It is
// kept for the whole run, so it opens on the page last viewed.
class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    Ui::TfrmAbout ui;

    void btCloseClick();
};
