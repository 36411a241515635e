#pragma once

#include "output/qr_code_widget.h"
#include "tests/support/find_control.h"
#include "tests/support/message_answer.h"
#include "tests/support/pcsc_service.h"
#include "tests/support/qt_wait.h"
#include "windows/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

// The main window on a private X server, with a settings file written by the
// test and a data folder of its own, talking to the real pcscd.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(pcsc_service::EnsureRunning(why)) << why;
        ASSERT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader0, false));
        ASSERT_TRUE(pcsc_service::WaitForCard(pcsc_service::kReader1, false));
        ASSERT_TRUE(Folder.isValid());
    }

    void TearDown() override {
        if (Window) {
            // Leave without the exit question.
            Window->hide();
            Window.reset();
        }
    }

    std::string DataPath() const { return Folder.path().toStdString(); }
    std::string SettingsPath() const { return DataPath() + "/koraven.INI"; }

    void WriteSettings(const std::string& text) {
        std::ofstream(SettingsPath(), std::ios::binary) << text;
    }

    // Opens the window and waits until it watches both readers.
    // With a card in a reader, its reader tells no removal: fewer lines.
    void Open(int startLines = 3) {
        Window = std::make_unique<TForm1>(SettingsPath());
        Window->show();
        ASSERT_TRUE(RunEventLoopUntil([&] {
            return Control<QListWidget>("ReaderListBox")->count() == 2 &&
                   LogLines().size() >= startLines;
        })) << Log();
    }

    // A control of the window, found by its name as a user's tools find it.
    template <typename T> T* Control(const char* name) const { return Find<T>(*Window, name); }

    QStringList LogLines() const {
        return Control<QPlainTextEdit>("LogMemo")->toPlainText().split('\n', Qt::SkipEmptyParts);
    }
    std::string Log() const {
        return Control<QPlainTextEdit>("LogMemo")->toPlainText().toStdString();
    }
    bool WaitForLog(const QString& line, int count = 1) {
        return RunEventLoopUntil([&] { return LogLines().count(line) >= count; }, 20000);
    }

    QString Panel(int panel) const {
        auto* label =
            Window->statusBar()->findChild<QLabel*>(QStringLiteral("sBarPanel%1").arg(panel));
        return label != nullptr ? label->text() : QString("<no panel>");
    }

    // Answers the next message box with the button of that caption, and keeps
    // what it said.
    void AnswerNextMessage(const QString& button) {
        ::AnswerNextMessage(Answered, Window.get(), button);
    }
    AnsweredMessage Answered;

    QTemporaryDir Folder;
    std::unique_ptr<TForm1> Window;
};
