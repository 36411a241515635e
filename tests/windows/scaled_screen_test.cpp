// The main window on a laptop's 1366 x 768 screen, at the scale its desktop
// is set to (QT_SCALE_FACTOR, given by the test's command): the whole window
// lies in the free area above the window manager's task bar, the status bar
// shows, and the end of the log can be reached. The screen is saved as a
// picture for the README.
#include "tests/support/virtual_card.h"
#include "tests/windows/main_window_fixture.h"

#include <QDir>
#include <QScreen>
#include <QScrollArea>

TEST_F(MainWindowTest, TheWindowFitsTheScreensFreeAreaAtItsScale) {
    WriteSettings("[MAIN]\r\nAUTORUN=1\r\nPICTURE=1\r\n");
    Open();
    VirtualCard card("somchai");
    ASSERT_TRUE(WaitForLog("Step 3 Read the picture.")) << Log();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Control<QToolBar>("TBar")->isEnabled(); }));
    RunEventLoopFor(500);

    const QRect free = Window->screen()->availableGeometry();
    const QRect frame = Window->frameGeometry();
    EXPECT_TRUE(free.contains(frame))
        << "free area " << free.width() << "x" << free.height() << "+" << free.x() << "+"
        << free.y() << ", window " << frame.width() << "x" << frame.height() << "+" << frame.x()
        << "+" << frame.y();
    const QRect statusBar(Window->statusBar()->mapToGlobal(QPoint(0, 0)),
                          Window->statusBar()->size());
    EXPECT_TRUE(free.contains(statusBar)) << "the status bar shows";

    // The log's end comes into view, scrolled to where the panel scrolls.
    QPlainTextEdit* log = Control<QPlainTextEdit>("LogMemo");
    if (auto* scroll = Window->findChild<QScrollArea*>("PanelScroll")) {
        scroll->ensureWidgetVisible(log, 0, 0);
    }
    RunEventLoopFor(100);
    const QRect logArea(log->mapToGlobal(QPoint(0, 0)), log->size());
    EXPECT_TRUE(free.contains(logArea)) << "the log's end lies in the free area";

    const int percent = qRound(Window->devicePixelRatioF() * 100);
    QDir().mkpath(QString(KORAVEN_SCREENSHOT_DIR));
    Window->screen()->grabWindow(0).save(
        QStringLiteral("%1/screen_1366x768_at_%2.png").arg(KORAVEN_SCREENSHOT_DIR).arg(percent));
}
