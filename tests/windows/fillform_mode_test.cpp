// Fill Form mode of the main window: the tray, the way back, and a read
// typed into another program's form.

#include "settings/template_store.h"
#include "tests/support/other_program.h"
#include "tests/support/virtual_card.h"
#include "tests/windows/main_window_fixture.h"
#include "windows/options_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollBar>

#include <chrono>
#include <thread>

namespace {

// Emitting the icon's own signal stands in for a real double click, so no tray has to be on
// screen. The tests look at the window right after this call, so the slot has to finish within the
// emit.
void DoubleClickTray(TForm1& window) {
    emit window.myTray.activated(QSystemTrayIcon::DoubleClick);
}

} // namespace

// Fill Form mode is asked for four times: from manual mode, from automatic mode, with the question
// refused, and once more to leave by the tray menu. The settings name no AUTORUN, so the first
// round starts in manual mode.
TEST_F(MainWindowTest, TheTrayLeadsBackToTheRunModeItWasEnteredFrom) {
    WriteSettings("[CONFIG]\r\nTEMPLATE=1\r\n[TEMPLATE]\r\nTEMPLATE1=CID;\r\n");
    Open();
    ASSERT_TRUE(Control<QAction>("btnFillform")->isEnabled());
    ASSERT_TRUE(Control<QPushButton>("btnStart")->isVisibleTo(Window.get())) << "manual mode";

    // The answer is arranged before the action is triggered, because the question is open while
    // trigger() runs and the checks after it expect the mode to be settled already.
    AnswerNextMessage("ใช่");
    Control<QAction>("btnFillform")->trigger();
    EXPECT_TRUE(Answered.Text.startsWith("โหมด Fill Form จำเป็นต้องเก็บหน้าแสดงผลหลักไปไว้ที่"));
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(Window->IsFillFormMode());
    EXPECT_TRUE(Window->myTray.isVisible());
    EXPECT_EQ(Window->myTray.toolTip(), "KORAVEN fill form mode");
    // True here because entering had to switch a manual window to automatic. The second round
    // enters from automatic mode, so the flag stays false and the way back leaves btnStart hidden.
    EXPECT_TRUE(Window->State().autoForFillForm);
    EXPECT_FALSE(Control<QPushButton>("btnStart")->isVisibleTo(Window.get()))
        << "automatic while in the tray";

    DoubleClickTray(*Window);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_FALSE(Window->IsFillFormMode());
    EXPECT_TRUE(Control<QPushButton>("btnStart")->isVisibleTo(Window.get())) << "manual again";
    EXPECT_TRUE(Control<QPushButton>("DisconnectButton")->isVisibleTo(Window.get()));
    EXPECT_TRUE(Control<QAction>("btPrint")->isEnabled());
    // Coming back into view activates the window again, and AUTOFILL shows that an activation can
    // enter the mode. The 300 ms let such a late event arrive before the window is checked.
    RunEventLoopFor(300);
    EXPECT_TRUE(Window->isVisible()) << "activation does not send it back";

    Control<QAction>("btRUN")->trigger(); // automatic
    AnswerNextMessage("ใช่");
    Control<QAction>("btnFillform")->trigger();
    EXPECT_FALSE(Window->State().autoForFillForm);
    DoubleClickTray(*Window);
    EXPECT_FALSE(Control<QPushButton>("btnStart")->isVisibleTo(Window.get())) << "still automatic";

    AnswerNextMessage("ไม่ใช่");
    Control<QAction>("btnFillform")->trigger();
    EXPECT_TRUE(Window->isVisible()) << "refused";

    AnswerNextMessage("ใช่");
    Control<QAction>("btnFillform")->trigger();
    ASSERT_TRUE(Window->IsFillFormMode());
    QMenu* menu = Window->myTray.contextMenu();
    ASSERT_NE(menu, nullptr) << "the keyboard's way back";
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "กลับสู่หน้าต่างโปรแกรม");
    menu->actions()[0]->trigger();
    EXPECT_TRUE(Window->isVisible());
    EXPECT_FALSE(Window->IsFillFormMode());
}

TEST_F(MainWindowTest, EachReadIsTypedIntoTheFormThatHasTheFocus) {
    // zenity's entries do not submit on Enter: two Tabs lead past Cancel to OK.
    WriteSettings("[CONFIG]\r\nTEMPLATE=1\r\nAUTOFILL=1\r\nDATATYPE=1\r\nCIDSTYLE=2\r\n"
                  "[TEMPLATE]\r\nTEMPLATE1=CID;[TAB];TNAME;[TAB];TLAST;[TAB];[TAB];[CRLF];\r\n");
    Open();
    // No answer is arranged for a question, so entering by AUTOFILL has to do without one; a
    // message box here would let the wait run out.
    ASSERT_TRUE(RunEventLoopUntil([&] { return Window->IsFillFormMode(); }))
        << "AUTOFILL enters Fill Form mode at the first activation";
    OtherProgram form({"zenity", "--forms", "--title=Visitor form", "--add-entry=CID",
                       "--add-entry=Name", "--add-entry=Surname"});
    // Keys go to whichever window has the focus, so the form must be active before the card is
    // inserted and the read begins.
    ASSERT_TRUE(ActivateWindow("Visitor form"));
    VirtualCard card("somchai");
    // zenity prints its entries joined by "|" once OK is pressed, so this one line proves the
    // order of the fields, the Tabs between them and the final Enter.
    EXPECT_EQ(form.ReadLine(20000), "3-4099-00123-45-1|สมชาย|ใจดี") << Log();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_FALSE(Window->isVisible());
}

TEST_F(MainWindowTest, TheOptionsButtonRereadsTheSettingsWhicheverButtonClosedIt) {
    WriteSettings("[CONFIG]\r\nTEMPLATE=2\r\n");
    Open();
    EXPECT_FALSE(Control<QAction>("btnFillform")->isEnabled()) << "template 2 is empty";
    // The window is the dialog's parent and deletes it, so the test keeps only a plain pointer,
    // valid as long as the window lives.
    auto* options = new TfrmOption(
        SettingsPath(), [](int) {}, Window.get());
    Window->SetDialogs(options, nullptr);
    // A template saved in the designer meanwhile.
    ASSERT_FALSE(saveTemplate(SettingsPath(), 2, {"CID", "[TAB]"}).has_value());
    // The click is queued first because trigger() returns only when the dialog has closed; the
    // timer fires inside the dialog's own event loop.
    QTimer::singleShot(300, [options] { options->findChild<QPushButton*>("Button2")->click(); });
    Control<QAction>("btnOption")->trigger();
    EXPECT_TRUE(Control<QAction>("btnFillform")->isEnabled());
    EXPECT_EQ(Control<QAction>("btnFillform")->property("tag").toInt(), 2);
}

// Nothing is typed for a read that did not end whole; the tray says why.
TEST_F(MainWindowTest, InFillFormModeAReadThatFailsIsToldInWords) {
    WriteSettings("[CONFIG]\r\nTEMPLATE=1\r\nAUTOFILL=1\r\n[TEMPLATE]\r\nTEMPLATE1=CID;\r\n");
    Open();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Window->IsFillFormMode(); }));
    VirtualCard card("somchai", pcsc_service::kPort0, "--baud 1200");
    ASSERT_TRUE(WaitForLog("Step 1 Card Connected.")) << Log();
    // The pull comes from a second thread while this one runs the event loop. Its 1600 ms count
    // from the logged connection, and at 1200 baud the read is still under way by then.
    std::thread puller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1600));
        card.Pull();
    });
    const bool told =
        RunEventLoopUntil([&] { return !LogLines().filter("อ่านบัตรไม่สำเร็จ").isEmpty(); }, 60000);
    // Joined before the assertion, since a failed ASSERT returns from the test and destroying a
    // thread that is still joinable ends the whole program.
    puller.join();
    ASSERT_TRUE(told) << Log();
    EXPECT_EQ(LogLines().filter("อ่านบัตรไม่สำเร็จ").first(),
              "อ่านบัตรไม่สำเร็จ จึงไม่ได้พิมพ์ข้อมูล กรุณาเสียบบัตรใหม่อีกครั้ง "
              "(อ่านข้อมูลในบัตรได้ไม่ครบ)");
    EXPECT_FALSE(Window->isVisible());
}

// Lines added while the window waited in the tray: back in view, the log
// shows its last line and goes on following new ones.
TEST_F(MainWindowTest, BackFromFillFormModeTheLogFollowsItsLastLine) {
    WriteSettings("[MAIN]\r\nAUTORUN=1\r\n[CONFIG]\r\nTEMPLATE=1\r\nAUTOFILL=1\r\n[TEMPLATE]"
                  "\r\nTEMPLATE1=CID;\r\n");
    Open();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Window->IsFillFormMode(); }));
    VirtualCard card("malee");
    for (int read = 1; read <= 4; ++read) {
        if (read > 1) {
            card.Insert();
        }
        ASSERT_TRUE(WaitForLog("Step 2 Read card information.", read)) << Log();
        card.Pull();
        // Opening the window already logged this line once for each of the two empty readers, so
        // the first pull makes the third and the fourth pull the sixth.
        ASSERT_TRUE(WaitForLog("Card Disconnected.", read + 2)) << Log();
    }
    QScrollBar* bar = Control<QPlainTextEdit>("LogMemo")->verticalScrollBar();
    DoubleClickTray(*Window);
    // A maximum above 0 means the lines overflow the box; without that condition 0 == 0 would pass
    // with nothing to scroll.
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return bar->maximum() > 0 && bar->value() == bar->maximum();
    })) << bar->value()
        << " of " << bar->maximum();
    card.Insert();
    ASSERT_TRUE(WaitForLog("Step 2 Read card information.", 5)) << Log();
    RunEventLoopFor(200);
    EXPECT_EQ(bar->value(), bar->maximum());
}
