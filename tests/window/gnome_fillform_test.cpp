// Fill Form mode on a headless GNOME: the desktop portal's keyboard, allowed
// by the user in the portal's dialog, types a read into a form that runs
// natively on Wayland; a refusal is said, and the mode is not entered; a
// permission the desktop ends is said, and the mode is left.

#include "tests/support/other_program.h"
#include "tests/support/virtual_card.h"
#include "tests/window/main_window_fixture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <csignal>

namespace {

const QString kMutter = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

// Headless mutter has no keyboard, and without one no window gets the
// keyboard focus. A session of mutter's own remote desktop (no consent,
// nothing typed) gives the seat a keyboard, as a real desktop has.
class SeatKeyboard {
public:
    SeatKeyboard() {
        const QDBusMessage created =
            QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                kMutter, "/org/gnome/Mutter/RemoteDesktop", kMutter, "CreateSession"));
        if (created.type() == QDBusMessage::ReplyMessage && !created.arguments().isEmpty()) {
            Session = created.arguments().first().value<QDBusObjectPath>().path();
            Started = Call("Start");
        }
    }
    ~SeatKeyboard() {
        if (Started) {
            Call("Stop");
        }
    }
    SeatKeyboard(const SeatKeyboard&) = delete;
    SeatKeyboard& operator=(const SeatKeyboard&) = delete;

    bool Running() const { return Started; }

private:
    bool Call(const QString& method) const {
        return QDBusConnection::sessionBus()
                   .call(QDBusMessage::createMethodCall(kMutter, Session, kMutter + ".Session",
                                                        method))
                   .type() == QDBusMessage::ReplyMessage;
    }

    QString Session;
    bool Started = false;
};

// Stops the program that owns that bus name as a crash would.
bool StopOwnerOf(const QString& name) {
    QDBusMessage ask =
        QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "GetConnectionUnixProcessID");
    ask.setArguments({name});
    const QDBusMessage owner = QDBusConnection::sessionBus().call(ask);
    if (owner.type() != QDBusMessage::ReplyMessage || owner.arguments().isEmpty()) {
        return false;
    }
    return ::kill(static_cast<pid_t>(owner.arguments().first().toUInt()), SIGKILL) == 0;
}

class FillFormOnGnome : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(Keyboard.Running()) << "mutter's remote desktop did not start";
        WriteSettings("[CONFIG]\r\nTEMPLATE=1\r\nDATATYPE=1\r\nCIDSTYLE=2\r\n[TEMPLATE]\r\n"
                      "TEMPLATE1=CID;[TAB];TNAME;[TAB];TLAST;[CRLF];\r\n");
        Open();
    }

    // Confirms Fill Form mode in the window, then answers the message that
    // follows, if any, with its default button.
    void EnterFillFormMode() {
        AnswerNextMessage("ใช่");
        auto* afterConfirmation = new QTimer(Window.get());
        QObject::connect(afterConfirmation, &QTimer::timeout, [this, afterConfirmation] {
            if (Answered.Answered) {
                afterConfirmation->stop();
                ::AnswerNextMessage(Told, Window.get());
            }
        });
        afterConfirmation->start(20);
        Control<QAction>("btnFillform")->trigger();
    }

    SeatKeyboard Keyboard;
    AnsweredMessage Told;
};

TEST_F(FillFormOnGnome, AfterTheUserAllowedItAReadIsTypedIntoANativeForm) {
    OtherProgram consent({"/usr/bin/python3", KORAVEN_PORTAL_CONSENT, "Share"});
    EnterFillFormMode();
    EXPECT_EQ(consent.ReadLine(), "pressed Share");
    ASSERT_TRUE(Window->IsFillFormMode()) << Told.Text.toStdString();
    EXPECT_TRUE(LogLines().contains(
        "Fill Form asks the desktop for leave to press keys in other programs: allow it in "
        "the desktop's dialog."))
        << Log();

    OtherProgram form({"env", "GDK_BACKEND=wayland", "NO_AT_BRIDGE=1", "/usr/bin/python3",
                       KORAVEN_GTK_FORM, "Visitor form"});
    ASSERT_EQ(form.ReadLine(), "active");
    VirtualCard card("somchai");
    EXPECT_EQ(form.ReadLine(20000), "3-4099-00123-45-1|สมชาย|ใจดี") << Log();
}

TEST_F(FillFormOnGnome, ARefusalIsSaidAndFillFormModeIsNotEntered) {
    OtherProgram consent({"/usr/bin/python3", KORAVEN_PORTAL_CONSENT, "Cancel"});
    EnterFillFormMode();
    EXPECT_EQ(consent.ReadLine(), "pressed Cancel");
    EXPECT_FALSE(Window->IsFillFormMode());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Told.Text, "Fill Form cannot type into other programs here: The desktop did not "
                         "allow Fill Form to press keys in other programs.");
}

// The portal goes away after a fill (it crashed, or the desktop stopped it),
// taking the permission along without a Closed signal.
TEST_F(FillFormOnGnome, APermissionTheDesktopEndsIsSaidAndFillFormModeIsLeft) {
    OtherProgram consent({"/usr/bin/python3", KORAVEN_PORTAL_CONSENT, "Share"});
    EnterFillFormMode();
    EXPECT_EQ(consent.ReadLine(), "pressed Share");
    ASSERT_TRUE(Window->IsFillFormMode()) << Told.Text.toStdString();

    OtherProgram form({"env", "GDK_BACKEND=wayland", "NO_AT_BRIDGE=1", "/usr/bin/python3",
                       KORAVEN_GTK_FORM, "Visitor form"});
    ASSERT_EQ(form.ReadLine(), "active");
    VirtualCard card("somchai");
    EXPECT_EQ(form.ReadLine(20000), "3-4099-00123-45-1|สมชาย|ใจดี") << Log();
    ASSERT_TRUE(StopOwnerOf("org.freedesktop.portal.Desktop"));
    const QString reason =
        "The desktop ended Fill Form's permission to press keys in other programs.";
    EXPECT_TRUE(WaitForLog(reason)) << Log();
    EXPECT_TRUE(RunEventLoopUntil([this] { return Told.Answered; })) << Log();
    EXPECT_EQ(Told.Text, reason + " Fill Form mode was left.");
    EXPECT_FALSE(Window->IsFillFormMode());
    EXPECT_TRUE(Window->isVisible());
}

} // namespace
