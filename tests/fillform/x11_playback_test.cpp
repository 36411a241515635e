// Keystroke playback for real: XTest keys and the Qt clipboard on a private
// X server, into the windows of other programs.
#include "image_checksum.h"
#include "process.h"
#include "qt_wait.h"
#include "template_player.h"
#include "x11_key_sender.h"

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

const std::filesystem::path kSomchaiPhoto =
    std::filesystem::path(KORAVEN_CARDS_DIR) / "somchai.jpg";

// Runs a program to its end; false when it fails or outlives the limit.
bool RunToEnd(std::vector<std::string> args, int limitMs = 15000) {
    const pid_t pid = SpawnProcess(std::move(args));
    for (int waited = 0; waited < limitMs; waited += 10) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    StopProcess(pid);
    return false;
}

// Another program whose standard output the test reads.
class OtherProgram {
public:
    explicit OtherProgram(std::vector<std::string> args) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        Pid = SpawnProcess(std::move(args), -1, fds[1]);
        close(fds[1]);
        Output = fds[0];
        fcntl(Output, F_SETFL, O_NONBLOCK);
    }
    ~OtherProgram() {
        StopProcess(Pid);
        if (Output >= 0) {
            close(Output);
        }
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // The next line it prints, while this program's event loop runs on.
    std::string ReadLine(int limitMs = 10000) {
        RunEventLoopUntil(
            [this] {
                char buffer[256];
                const ssize_t n = read(Output, buffer, sizeof buffer);
                if (n > 0) {
                    Text.append(buffer, static_cast<std::size_t>(n));
                }
                return Text.find('\n') != std::string::npos || n == 0;
            },
            limitMs);
        const std::size_t end = Text.find('\n');
        std::string line = Text.substr(0, end);
        Text.erase(0, end == std::string::npos ? Text.size() : end + 1);
        return line;
    }

private:
    pid_t Pid = -1;
    int Output = -1;
    std::string Text;
};

// Gives the window of that title the keyboard focus, waiting for it to
// appear.
bool Activate(const std::string& title) {
    return RunToEnd({"xdotool", "search", "--sync", "--name", title, "windowactivate", "--sync"});
}

bool ClipboardHasOwner() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return true;
    }
    const Window owner = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
    XCloseDisplay(display);
    return owner != 0;
}

ThaiNationalID Somchai() {
    ThaiNationalID card;
    card.CID = "3409900123451";
    card.TPRE = "นาย";
    card.TNAME = "สมชาย";
    card.TLAST = "ใจดี";
    return card;
}

class FillFormOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(choice.sender, nullptr) << choice.reason.toStdString();
        EXPECT_TRUE(choice.reason.isEmpty());
    }

    KeySenderChoice choice = createKeySender();
    SystemClipboard clipboard;
};

TEST_F(FillFormOnX11, AFormOfAnotherProgramIsFilledAndSubmitted) {
    const struct {
        int cidStyle;
        const char* cid;
    } styles[] = {{2, "3-4099-00123-45-1"}, {1, "3 4099 00123 45 1"}};
    for (const auto& style : styles) {
        QGuiApplication::clipboard()->setText("what the user had copied");
        OtherProgram form({"zenity", "--forms", "--title=KORAVEN form", "--add-entry=A",
                           "--add-entry=B", "--add-entry=C"});
        ASSERT_TRUE(Activate("KORAVEN form"));
        TemplatePlayer player(*choice.sender, clipboard);
        // zenity's entries do not submit on Enter: two Tabs lead past Cancel
        // to OK, which the Enter presses.
        ASSERT_TRUE(player.playTemplate("CID;[TAB];TNAME;[TAB];TLAST;[TAB];[TAB];[CRLF];",
                                        Somchai(), {.cidStyle = style.cidStyle, .dataType = 1},
                                        {}));
        EXPECT_EQ(form.ReadLine(), std::string(style.cid) + "|สมชาย|ใจดี");
        EXPECT_FALSE(ClipboardHasOwner()) << "the clipboard is empty afterwards";
    }
}

TEST_F(FillFormOnX11, ThePhotoArrivesAsAPictureOfTheCardPhotoSize) {
    const QImage photo = loadPhotoPicture(kSomchaiPhoto);
    ASSERT_FALSE(photo.isNull());
    OtherProgram target({KORAVEN_PASTE_TARGET, "KORAVEN picture target"});
    ASSERT_TRUE(Activate("KORAVEN picture target"));
    TemplatePlayer player(*choice.sender, clipboard);
    ASSERT_TRUE(
        player.playTemplate("PHOTO;", Somchai(), {}, {.readPhoto = true, .file = kSomchaiPhoto}));
    EXPECT_EQ(target.ReadLine(), std::to_string(photo.width()) + "x" +
                                     std::to_string(photo.height()) + " " +
                                     std::to_string(imageChecksum(photo)));
    EXPECT_FALSE(ClipboardHasOwner());

    ASSERT_TRUE(
        player.playTemplate("PHOTO;", Somchai(), {}, {.readPhoto = false, .file = kSomchaiPhoto}));
    player.pasteText("no picture");
    EXPECT_EQ(target.ReadLine(), "none")
        << "with the photo toggle up only the text paste reached the target";
}

TEST(KeySenderFactory, AWaylandSessionGetsNoSenderEvenWithXWayland) {
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    const KeySenderChoice choice = createKeySender();
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(choice.sender, nullptr);
    EXPECT_TRUE(choice.reason.contains("Wayland")) << choice.reason.toStdString();
}

} // namespace
