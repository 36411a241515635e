#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// Stands in for the tray icon where the desktop has no system tray: a small
// window that stays on top, leads back to the main window (its button and its
// close box alike) and shows the messages of Fill Form mode. It never takes
// the keyboard focus from the form being filled; a user who brings it
// forward finds its button focused, for Enter or Space.
class TrayStandInWindow : public QWidget {
public:
    explicit TrayStandInWindow(std::function<void()> back);

    void ShowMessage(const QString& message);
    void ClearMessage();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> Back;
    QLabel* Message = nullptr;
};
