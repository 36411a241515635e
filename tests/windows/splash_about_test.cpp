// The splash screen and the about dialog on their own, on a private X server.
#include "fillform/arrow_icon.h"
#include "tests/support/dialog_test_support.h"
#include "tests/support/find_control.h"
#include "windows/about_dialog.h"
#include "windows/dialog_pictures.h"
#include "windows/pictures.h"
#include "windows/splash_window.h"

#include <QTest>

#include <QtWidgets>
#include <gtest/gtest.h>

namespace {

// The steps build on one another: the timer is checked before the window is shown, the bar while
// it fills, the button once it has replaced the bar, and closing comes last.
TEST(SplashWindow, FillsItsBarThenHandsTheFocusToItsButtonWhichCloses) {
    TfrmSplash splash;
    EXPECT_EQ(splash.size(), QSize(589, 235));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Find<QLabel>(splash, "lbTitle")->text(), "โปรแกรมKORAVEN รุ่นที่ ๒.๓ [16961]");
    EXPECT_TRUE(splash.Timer2.isActive());

    ASSERT_TRUE(ShowActive(splash));
    EXPECT_TRUE(Find<QProgressBar>(splash, "pBar")->isVisible());
    EXPECT_FALSE(Find<QPushButton>(splash, "Button1")->isVisible());
    // The result is not checked because this wait only serves the screenshot of a partly filled
    // bar. The wait for the button below decides whether the filling works.
    RunEventLoopUntil([&] { return Find<QProgressBar>(splash, "pBar")->value() >= 40; });
    SaveScreenshot(splash, "splash_filling");

    ASSERT_TRUE(
        RunEventLoopUntil([&] { return Find<QPushButton>(splash, "Button1")->isVisible(); }));
    EXPECT_FALSE(Find<QProgressBar>(splash, "pBar")->isVisible());
    EXPECT_EQ(Find<QProgressBar>(splash, "pBar")->value(), 100);
    EXPECT_FALSE(splash.Timer1.isActive());
    EXPECT_TRUE(Find<QPushButton>(splash, "Button1")->hasFocus());
    EXPECT_EQ(Find<QPushButton>(splash, "Button1")->text(), "เปิดใช้งาน");
    // The button stands clear of the picture above it and of the 2-pixel frame.
    const QRect button = Find<QPushButton>(splash, "Button1")->geometry();
    EXPECT_EQ(button.size(), QSize(75, 30));
    // QRect::bottom() is the last row inside the rectangle. For a picture in rows 0 to 99 the sum
    // is 100, and the button must begin at row 101 or lower, which leaves at least one free row.
    EXPECT_GT(button.top(), Find<QLabel>(splash, "Image2")->geometry().bottom() + 1);
    // With a height of 235 the frame takes rows 233 and 234, and the limit is 232. The button may
    // therefore reach row 231 at most, again with one free row.
    EXPECT_LT(button.bottom(), splash.height() - 2 - 1);
    SaveScreenshot(splash, "splash_ready");

    // A plain QDialog closes on Escape by default, so this guards against the splash screen doing
    // the same.
    QTest::keyClick(&splash, Qt::Key_Escape);
    EXPECT_TRUE(splash.isVisible()) << "only the button or the time limit closes it";
    QTest::keyClick(Find<QPushButton>(splash, "Button1"),
                    Qt::Key_Space); // the focused button, by keyboard
    EXPECT_FALSE(splash.isVisible());
}

TEST(AboutDialog, OpensOnTheFirstPageAndLaterOnThePageLastViewed) {
    TfrmAbout about;
    EXPECT_EQ(about.windowTitle(), "เกี่ยวกับโปรแกรม");
    EXPECT_EQ(about.size(), QSize(467, 329));
    ASSERT_EQ(Find<QTabWidget>(about, "PageControl1")->count(), 2);
    EXPECT_EQ(Find<QTabWidget>(about, "PageControl1")->tabText(0), "รายละเอียด");
    EXPECT_EQ(Find<QTabWidget>(about, "PageControl1")->tabText(1), "การสนับสนุน");
    EXPECT_TRUE(Find<QTextBrowser>(about, "Memo1")->isReadOnly());
    const QString details = Find<QTextBrowser>(about, "Memo1")->toPlainText();
    // The search runs over the plain text of the page, so a match inside markup does not count.
    for (const char* part : {"16961", "ISO/IEC 7816", "2.0", "2.3"}) {
        EXPECT_TRUE(details.contains(part)) << part;
    }

    ASSERT_TRUE(ShowActive(about));
    EXPECT_EQ(Find<QTabWidget>(about, "PageControl1")->currentIndex(), 0);
    SaveScreenshot(about, "about_details");
    Find<QTabWidget>(about, "PageControl1")->setCurrentIndex(1);
    SaveScreenshot(about, "about_support");
    QTest::mouseClick(Find<QPushButton>(about, "btClose"), Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());

    // This is the same dialog object, closed and shown again. The page chosen before closing must
    // survive, so showing the dialog must not go back to page 0.
    ASSERT_TRUE(ShowActive(about));
    EXPECT_EQ(Find<QTabWidget>(about, "PageControl1")->currentIndex(), 1);
}

} // namespace

// Every picture comes from the program's resources: a missing one would
// leave an empty, fully transparent picture.
TEST(ProgramPictures, EveryPictureIsDrawn) {
    // One pixel that is not fully transparent is enough, and the search stops there. A null
    // picture becomes an image of 0 by 0 pixels, so the loops do not run and the result is false.
    const auto drawn = [](const QPixmap& picture) {
        const QImage image = picture.toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) != 0) {
                    return true;
                }
            }
        }
        return false;
    };
    // The table has to be built inside the test, since a QPixmap needs an existing
    // QGuiApplication. Icons are turned into pictures at a fixed size so that the same check fits
    // them all.
    const struct {
        const char* Name;
        QPixmap Picture;
    } pictures[] = {
        {"splash background", SplashBackground()},
        {"splash emblem", SplashEmblem()},
        {"about background", AboutBackground(400, 300)},
        {"support", SupportPicture()},
        {"contact", ContactPicture()},
        {"options", OptionsIcon().pixmap(32, 32)},
        {"about", AboutIcon().pixmap(32, 32)},
        {"read button", ReadButtonImage().pixmap(32, 32)},
        {"program", ProgramIcon().pixmap(64, 64)},
        {"designer arrow", ArrowIcon(ArrowDirection::Left).pixmap(16, 16)},
    };
    for (const auto& p : pictures) {
        EXPECT_TRUE(drawn(p.Picture)) << p.Name;
    }
    // The indices have gaps, and only those listed are checked. A toolbar picture under another
    // index has to be added here to be covered.
    for (int index : {0, 1, 2, 4, 10, 12, 14, 20}) {
        EXPECT_TRUE(drawn(ToolbarImage(index).pixmap(32, 32))) << "toolbar image " << index;
    }
}
