// Keystroke playback for real: XTest keys and the Qt clipboard on a private
// X server, into the windows of other programs.
#include "fillform/template_player.h"
#include "fillform/x11_key_sender.h"
#include "output/jpeg_image.h"
#include "tests/support/image_checksum.h"
#include "tests/support/other_program.h"
#include "tests/support/process.h"
#include "tests/support/qt_wait.h"
#include "tests/support/sample_card.h"
#include "tests/support/temp_folder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <X11/Xlib.h>

namespace {

// Drives a TemplatePlayer with the sender from CreateKeySender and the system clipboard against
// windows of separate programs, and judges the result by the line read back from each program. A
// target's window is activated before the playback, since XTest keys go to whatever window has the
// focus. Afterwards the X server is asked whether the clipboard still has an owner.
const std::filesystem::path kSomchaiPhoto =
    std::filesystem::path(KORAVEN_CARDS_DIR) / "somchai.jpg";

bool ClipboardHasOwner() {
    // A connection of its own gets the answer from the X server, not from what Qt in this process
    // believes.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        // Without a display the answer is true, so a test that expects no owner fails instead of
        // passing unchecked.
        return true;
    }
    const Window owner = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
    XCloseDisplay(display);
    return owner != 0;
}

class FillFormOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, and the bodies dereference
        // Choice.Sender.
        ASSERT_NE(Choice.Sender, nullptr) << Choice.Reason.toStdString();
        EXPECT_TRUE(Choice.Reason.isEmpty());
    }

    KeySenderChoice Choice = CreateKeySender();
    SystemClipboard Clipboard;
};

TEST_F(FillFormOnX11, AFormOfAnotherProgramIsFilledAndSubmitted) {
    const struct {
        int CidStyle;
        const char* Cid;
    } styles[] = {{2, "1-2345-67890-12-3"}, {1, "1 2345 67890 12 3"}};
    for (const auto& style : styles) {
        // Gives the clipboard an owner before the playback, so finding none afterwards shows that
        // the playback emptied it.
        QGuiApplication::clipboard()->setText("what the user had copied");
        OtherProgram form({"zenity", "--forms", "--title=KORAVEN form", "--add-entry=A",
                           "--add-entry=B", "--add-entry=C"});
        ASSERT_TRUE(ActivateWindow("KORAVEN form"));
        TemplatePlayer player(*Choice.Sender, Clipboard);
        // zenity's entries do not submit on Enter: two Tabs lead past Cancel
        // to OK, which the Enter presses.
        ASSERT_TRUE(player.playTemplate("CID;[TAB];TNAME;[TAB];TLAST;[TAB];[TAB];[CRLF];",
                                        SampleCard(), {.CidStyle = style.CidStyle, .DataType = 1},
                                        {}));
        // zenity prints its entries joined by "|", its default separator, once OK is pressed.
        EXPECT_EQ(form.ReadLine(), std::string(style.Cid) + "|สมชาย|ใจดี");
        EXPECT_FALSE(ClipboardHasOwner()) << "the clipboard is empty afterwards";
    }
}

TEST_F(FillFormOnX11, ThePhotoArrivesAsAPictureOfTheCardPhotoSize) {
    const QImage photo = DecodeJpeg(ReadBytes(kSomchaiPhoto)).ValueOrEmpty();
    ASSERT_FALSE(photo.isNull());
    OtherProgram target({KORAVEN_PASTE_TARGET, "KORAVEN picture target"});
    ASSERT_TRUE(ActivateWindow("KORAVEN picture target"));
    TemplatePlayer player(*Choice.Sender, Clipboard);
    ASSERT_TRUE(
        player.playTemplate("PHOTO;", SampleCard(), {}, {.ReadPhoto = true, .Picture = photo}));
    EXPECT_EQ(target.ReadLine(), PictureLine(photo));
    EXPECT_FALSE(ClipboardHasOwner());

    ASSERT_TRUE(
        player.playTemplate("PHOTO;", SampleCard(), {}, {.ReadPhoto = false, .Picture = photo}));
    // The playback above should send nothing, and silence gives no line to wait for. This text
    // paste serves as a marker: if the next line is "none", no second picture came before it.
    player.pasteText("no picture");
    EXPECT_EQ(target.ReadLine(), "none")
        << "with the photo toggle up only the text paste reached the target";
}

TEST(KeySenderFactory, AWaylandSessionWithXWaylandGetsASenderOnX11) {
    // Set only while the sender is created, so that tests running later in this process do not see
    // a Wayland session.
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    const KeySenderChoice choice = CreateKeySender();
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_NE(choice.Sender, nullptr) << choice.Reason.toStdString();
}

} // namespace
