// Fill Form mode on a headless GNOME: the desktop portal's keyboard, allowed
// by the user in the portal's dialog, types a read into a form that runs
// natively on Wayland, the photo included; a refusal is said, and the mode
// is not entered; a permission the desktop ends is said, and the mode is
// left.

#include "output/jpeg_image.h"
#include "tests/support/image_checksum.h"
#include "tests/support/other_program.h"
#include "tests/support/sample_card.h"
#include "tests/support/virtual_card.h"
#include "tests/windows/main_window_fixture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <csignal>
#include <string>
#include <vector>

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

// A GTK script of the tests as a native Wayland program of the session.
std::vector<std::string> NativeGtkProgram(const char* script, const char* title) {
    return {"env", "GDK_BACKEND=wayland", "NO_AT_BRIDGE=1", "/usr/bin/python3", script, title};
}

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
        WriteSettings(Settings());
        Open();
    }

    virtual std::string Settings() const {
        return "[CONFIG]\r\nTEMPLATE=1\r\nDATATYPE=1\r\nCIDSTYLE=2\r\n[TEMPLATE]\r\n"
               "TEMPLATE1=CID;[TAB];TNAME;[TAB];TLAST;[CRLF];\r\n";
    }

    // Enters Fill Form mode, the user allowing it in the desktop's dialog.
    void EnterFillFormModeAllowed() {
        OtherProgram consent({"/usr/bin/python3", KORAVEN_PORTAL_CONSENT, "Share"});
        EnterFillFormMode();
        EXPECT_EQ(consent.ReadLine(), "pressed Share");
        ASSERT_TRUE(Window->IsFillFormMode()) << Told.Text.toStdString();
    }

    // Confirms Fill Form mode in the window, then answers the message that
    // follows, if any, with its default button.
    void EnterFillFormMode() {
        Answered = {};
        Told = {};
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
    ASSERT_NO_FATAL_FAILURE(EnterFillFormModeAllowed());
    EXPECT_TRUE(LogLines().contains(
        "Fill Form asks the desktop for leave to press keys in other programs: allow it in "
        "the desktop's dialog."))
        << Log();

    OtherProgram form(NativeGtkProgram(KORAVEN_GTK_FORM, "Visitor form"));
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
// taking the permission along without a Closed signal. The user allows it
// again, to the portal that the bus starts anew, and reads go on.
TEST_F(FillFormOnGnome, APermissionTheDesktopEndsIsSaidAndFillFormModeIsLeft) {
    ASSERT_NO_FATAL_FAILURE(EnterFillFormModeAllowed());
    OtherProgram form(NativeGtkProgram(KORAVEN_GTK_FORM, "Visitor form"));
    ASSERT_EQ(form.ReadLine(), "active");
    const std::string filled = "3-4099-00123-45-1|สมชาย|ใจดี";
    {
        VirtualCard card("somchai");
        EXPECT_EQ(form.ReadLine(20000), filled) << Log();
    }

    ASSERT_TRUE(StopOwnerOf("org.freedesktop.portal.Desktop"));
    const QString reason =
        "The desktop ended Fill Form's permission to press keys in other programs.";
    EXPECT_TRUE(WaitForLog(reason)) << Log();
    EXPECT_TRUE(RunEventLoopUntil([this] { return Told.Answered; })) << Log();
    EXPECT_EQ(Told.Text, reason + " Fill Form mode was left.");
    EXPECT_FALSE(Window->IsFillFormMode());
    EXPECT_TRUE(Window->isVisible());

    ASSERT_NO_FATAL_FAILURE(EnterFillFormModeAllowed());
    VirtualCard card("somchai");
    EXPECT_EQ(form.ReadLine(20000), filled) << Log();
}

class PhotoFillFormOnGnome : public FillFormOnGnome {
protected:
    std::string Settings() const override {
        return "[MAIN]\r\nPICTURE=1\r\n[CONFIG]\r\nTEMPLATE=1\r\n[TEMPLATE]\r\n"
               "TEMPLATE1=PHOTO;\r\n";
    }
};

// The picture is offered on XWayland's clipboard, which mutter passes on to
// native programs.
TEST_F(PhotoFillFormOnGnome, ThePhotoArrivesInANativeProgramAsTheCardsPicture) {
    const QImage photo = DecodeJpeg(CardFilePhoto("somchai")).ValueOrEmpty();
    ASSERT_FALSE(photo.isNull());
    ASSERT_NO_FATAL_FAILURE(EnterFillFormModeAllowed());
    OtherProgram target(NativeGtkProgram(KORAVEN_GTK_PASTE_TARGET, "Picture target"));
    VirtualCard card("somchai");
    EXPECT_EQ(target.ReadLine(20000), PictureLine(photo)) << Log();
}

} // namespace
