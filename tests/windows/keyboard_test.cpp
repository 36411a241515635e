// A day at the counter by keyboard alone: key events only, no click. A read,
// a value put into the QR Code, the printed copy, the options, the about
// dialog, and Fill Form mode and back.
#include "tests/support/virtual_card.h"
#include "tests/windows/main_window_fixture.h"
#include "windows/about_dialog.h"
#include "windows/options_dialog.h"

#include <QDir>
#include <QMenu>
#include <QTest>

#include <functional>
#include <set>

namespace {

// A key as a keyboard gives it: to the widget that has the focus, once the
// window manager has given a window the keyboard back (a dialog closed).
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    RunEventLoopUntil([] { return QApplication::focusWidget() != nullptr; }, 5000);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << "no widget has the keyboard";
    QTest::keyClick(focused, static_cast<Qt::Key>(key), modifiers);
}

// Runs the action in the next modal window once it is up and has the
// keyboard: the key that opens it returns only when it has closed.
void WhenModalShows(std::function<void(QWidget&)> action) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isActiveWindow()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        action(*modal);
    });
    poll->start(50);
}

} // namespace

class KeyboardTest : public MainWindowTest {
protected:
    // Opens the next modal window by the keys, presses Escape in it, and
    // says what it was.
    QString OpenAndLeave(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QString seen;
        WhenModalShows([&seen](QWidget& modal) {
            seen = QString::fromLatin1(modal.metaObject()->className());
            Press(Qt::Key_Escape);
        });
        Press(key, modifiers);
        return seen;
    }

    // Tab until the widget has the focus; false when a round never reaches it.
    bool TabTo(QWidget* widget) {
        for (int i = 0; i < 80 && QApplication::focusWidget() != widget; ++i) {
            Press(Qt::Key_Tab);
        }
        return QApplication::focusWidget() == widget;
    }

    QWidget* ToolButton(const char* action) {
        return Control<QToolBar>("TBar")->widgetForAction(Control<QAction>(action));
    }
};

TEST_F(KeyboardTest, AReadPrintingTheOptionsAndFillFormModeByKeysAlone) {
    WriteSettings("[CONFIG]\r\nTEMPLATE=1\r\n[TEMPLATE]\r\nTEMPLATE1=CID;\r\n");
    Open();
    Window->SetDialogs(new TfrmOption(
                           SettingsPath(), [](int) {}, Window.get()),
                       new TfrmAbout(Window.get()));
    ASSERT_TRUE(RunEventLoopUntil([&] { return Window->isActiveWindow(); }));
    EXPECT_EQ(QApplication::focusWidget(), ToolButton("btRUN")) << "the keyboard starts there";

    // Tab reaches every toolbar button, the clickable values and the remark.
    std::set<QWidget*> reached;
    for (int i = 0; i < 60; ++i) {
        Press(Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
    }
    for (const char* action :
         {"btRUN", "btAutoSave", "btReadPic", "btPrint", "btnOption", "btInfo", "btnFillform"}) {
        if (Control<QAction>(action)->isEnabled()) {
            EXPECT_TRUE(reached.count(ToolButton(action))) << action;
        }
    }
    for (const char* label : {"lbNID", "lbTName", "lbAddr1", "lbExpire2", "picREM"}) {
        EXPECT_TRUE(reached.count(Control<QLabel>(label))) << label;
    }
    Press(Qt::Key_F10);
    EXPECT_EQ(QApplication::focusWidget(), ToolButton("btRUN")) << "F10 leads to the toolbar";

    // A read by Ctrl+R.
    VirtualCard card("somchai");
    ASSERT_TRUE(RunEventLoopUntil([&] { return Control<QPushButton>("btnStart")->isEnabled(); }));
    Press(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(WaitForLog("Step 2 Read card information.")) << Log();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Control<QToolBar>("TBar")->isEnabled(); }));
    EXPECT_EQ(Control<QLabel>("lbTName")->text(), "นาย สมชาย ใจดี");

    // A value into the QR Code by Enter.
    ASSERT_TRUE(TabTo(Control<QLabel>("lbTName")));
    Press(Qt::Key_Return);
    EXPECT_EQ(Control<QLabel>("lbQRinfo")->text(), "ชื่อตัวและชื่อสกุล");

    // The copy, the options and the about dialog, each left by Escape.
    const QString before = QDir::currentPath();
    QDir::setCurrent(QFileInfo(QStringLiteral(KORAVEN_REPORT_TEMPLATE)).path());
    EXPECT_EQ(OpenAndLeave(Qt::Key_P, Qt::ControlModifier), "ReportPreview");
    QDir::setCurrent(before);
    EXPECT_EQ(OpenAndLeave(Qt::Key_Comma, Qt::ControlModifier), "TfrmOption");
    EXPECT_EQ(OpenAndLeave(Qt::Key_F1), "TfrmAbout");

    // Fill Form mode by F11: the question's "ใช่" by Tab and Space.
    WhenModalShows([](QWidget&) {
        for (int i = 0; i < 4; ++i) {
            auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
            if (button != nullptr && button->text() == "ใช่") {
                break;
            }
            Press(Qt::Key_Tab);
        }
        Press(Qt::Key_Space);
    });
    Press(Qt::Key_F11);
    ASSERT_TRUE(Window->IsFillFormMode());
    EXPECT_FALSE(Window->isVisible());

    // And back, through the tray icon's menu.
    QMenu* menu = Window->myTray.contextMenu();
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(100, 100));
    ASSERT_TRUE(RunEventLoopUntil([&] { return menu->isVisible(); }));
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(RunEventLoopUntil([&] { return Window->isVisible(); }));
    EXPECT_FALSE(Window->IsFillFormMode());
}
