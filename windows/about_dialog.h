#pragma once

#include <QDialog>

#include <memory>

// The about dialog: what the program is and how to reach its makers. It is
// kept for the whole run, so it opens on the page last viewed.
namespace Ui {
class TfrmAbout;
}

class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

    void btCloseClick();

private:
    std::unique_ptr<Ui::TfrmAbout> ui;
};
