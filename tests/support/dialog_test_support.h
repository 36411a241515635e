#pragma once

#include "tests/support/message_answer.h"
#include "tests/support/qt_wait.h"
#include "tests/support/temp_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Saves what the window shows to the build folder, for a person to look at.
inline void SaveScreenshot(QWidget& window, const QString& name) {
    QDir().mkpath(QString(KORAVEN_SCREENSHOT_DIR));
    window.grab().save(QString(KORAVEN_SCREENSHOT_DIR) + "/" + name + ".png");
}

// Shows a window and waits until the window manager has made it active.
inline bool ShowActive(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
    return RunEventLoopUntil([&] { return window.isActiveWindow(); });
}
