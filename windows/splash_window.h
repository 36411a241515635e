#pragma once

#include <QDialog>

#include <QTimer>
#include <memory>

// The splash screen of the start: a progress bar fills for about two and a
// half seconds, then the button "เปิดใช้งาน" takes its place. The button, or
// 20 seconds after creation, closes the splash.
namespace Ui {
class TfrmSplash;
}

class TfrmSplash : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSplash(QWidget* parent = nullptr);
    ~TfrmSplash() override;

    QTimer Timer1; // advances the bar
    QTimer Timer2; // the time limit

    void Timer1Timer();
    void Timer2Timer();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    // Escape does not close the splash: only its button or its time limit do.
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmSplash> ui;
    void FormCreate();
};
