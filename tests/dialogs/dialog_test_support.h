#pragma once

#include "tests/support/qt_wait.h"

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

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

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

// What a message box said, once a user answered it.
struct AnsweredMessage {
    QString text;
    bool answered = false;
};

// Answers the next message box that appears with its default button.
inline void AnswerNextMessage(AnsweredMessage& answer, QObject* owner) {
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, [&answer, timer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        answer = {box->text(), true};
        timer->stop();
        box->accept();
    });
    timer->start(20);
}
