// The window that stands in for the tray icon where the desktop has none.
#include "tests/support/dialog_test_support.h"
#include "tests/support/find_control.h"
#include "tests/support/qt_wait.h"
#include "windows/tray_stand_in.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(TrayStandIn, ItsCloseBoxLeadsBackLikeItsButtonAndItShowsMessagesAsWritten) {
    int backs = 0;
    TrayStandInWindow window([&] { ++backs; });
    window.show();
    Find<QPushButton>(window, "")->click();
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(window.close()) << "closing would leave the program hidden and unreachable";
    EXPECT_EQ(backs, 2);

    auto* message = Find<QLabel>(window, "TrayStandInMessage");
    EXPECT_FALSE(message->isVisible());
    window.ShowMessage("Cannot write <b>/data/Data.txt</b>: No space left on device");
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), "Cannot write <b>/data/Data.txt</b>: No space left on device");
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));

    window.ClearMessage();
    EXPECT_FALSE(message->isVisible()) << "a later whole read takes the failure's words away";
}

TEST(TrayStandIn, ItsButtonLeadsBackByKeyboard) {
    int backs = 0;
    TrayStandInWindow window([&] { ++backs; });
    window.show();
    window.activateWindow();
    auto* button = Find<QPushButton>(window, "");
    ASSERT_TRUE(RunEventLoopUntil([&] { return button->hasFocus(); }))
        << "brought forward, the window has its button focused";
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(backs, 2);
}
