// The splash screen and the about dialog on their own, on a private X server.
#include "app/about_dialog.h"
#include "app/splash_window.h"
#include "tests/dialogs/dialog_test_support.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Follows one window from construction to closing. Timer2 must already run before the window is
// shown, and Timer1 must have stopped by the time the button appears.
TEST(SplashWindow, FillsItsBarThenHandsTheFocusToItsButtonWhichCloses) {
    TfrmSplash splash;
    EXPECT_EQ(splash.size(), QSize(589, 235));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(splash.ui.lbTitle->text(), "โปรแกรมKORAVEN รุ่นที่ ๒.๓ [16961]");
    EXPECT_TRUE(splash.Timer2.isActive());

    // A widget reports focus only inside the active window, so the hasFocus check below depends on
    // this step.
    ASSERT_TRUE(ShowActive(splash));
    EXPECT_TRUE(splash.ui.pBar->isVisible());
    EXPECT_FALSE(splash.ui.Button1->isVisible());
    // The result is ignored because this wait only picks a moment for the screenshot; the next
    // wait decides whether the test goes on.
    RunEventLoopUntil([&] { return splash.ui.pBar->value() >= 40; });
    SaveScreenshot(splash, "splash_filling");

    ASSERT_TRUE(RunEventLoopUntil([&] { return splash.ui.Button1->isVisible(); }));
    EXPECT_FALSE(splash.ui.pBar->isVisible());
    EXPECT_EQ(splash.ui.pBar->value(), 100);
    EXPECT_FALSE(splash.Timer1.isActive());
    EXPECT_TRUE(splash.ui.Button1->hasFocus());
    EXPECT_EQ(splash.ui.Button1->text(), "เปิดใช้งาน");
    SaveScreenshot(splash, "splash_ready");

    QTest::keyClick(splash.ui.Button1, Qt::Key_Space); // the focused button, by keyboard
    EXPECT_FALSE(splash.isVisible());
}

// One dialog object is shown twice, so the page chosen in the first showing can carry over to the
// second.
TEST(AboutDialog, OpensOnTheFirstPageAndLaterOnThePageLastViewed) {
    TfrmAbout about;
    EXPECT_EQ(about.windowTitle(), "เกี่ยวกับโปรแกรม");
    EXPECT_EQ(about.size(), QSize(467, 329));
    // An assertion rather than an expectation, since the later steps address pages 0 and 1.
    ASSERT_EQ(about.ui.PageControl1->count(), 2);
    EXPECT_EQ(about.ui.PageControl1->tabText(0), "รายละเอียด");
    EXPECT_EQ(about.ui.PageControl1->tabText(1), "การสนับสนุน");
    EXPECT_TRUE(about.ui.Memo1->isReadOnly());
    const QString details = about.ui.Memo1->toPlainText();
    for (const char* part : {"16961", "ISO/IEC 7816", "2.0", "2.3"}) {
        EXPECT_TRUE(details.contains(part)) << part;
    }

    ASSERT_TRUE(ShowActive(about));
    EXPECT_EQ(about.ui.PageControl1->currentIndex(), 0);
    SaveScreenshot(about, "about_details");
    // Leaves the second page current when the dialog closes, which the last check relies on.
    about.ui.PageControl1->setCurrentIndex(1);
    SaveScreenshot(about, "about_support");
    QTest::mouseClick(about.ui.btClose, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());

    ASSERT_TRUE(ShowActive(about));
    EXPECT_EQ(about.ui.PageControl1->currentIndex(), 1);
}

} // namespace
