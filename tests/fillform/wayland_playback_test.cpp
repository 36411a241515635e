// Keystroke playback for real on a headless sway: the wlroots virtual
// keyboard and the data-control clipboard, into a form of another user's
// program that runs natively on Wayland.
#include "fillform/key_sender_choice.h"
#include "fillform/template_player.h"
#include "output/jpeg_image.h"
#include "tests/support/image_checksum.h"
#include "tests/support/other_program.h"
#include "tests/support/sample_card.h"
#include "tests/support/sway_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class FillFormOnSway : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Sway = std::make_unique<SwaySession>();
        if (Sway->Running()) {
            setenv("WAYLAND_DISPLAY", Sway->Socket().c_str(), 1);
        }
    }
    static void TearDownTestSuite() {
        unsetenv("WAYLAND_DISPLAY");
        Sway.reset();
    }
    void SetUp() override { ASSERT_TRUE(Sway->Running()) << "sway did not start"; }

    static std::unique_ptr<SwaySession> Sway;
};

std::unique_ptr<SwaySession> FillFormOnSway::Sway;

// One keyboard types both forms; each ends with a paste followed by Enter,
// so a last Ctrl+V that did not paste would show as a missing name.
TEST_F(FillFormOnSway, ANativeFormIsFilledExactlyThaiIncluded) {
    OtherProgram form(Sway->AsUser({"python3", KORAVEN_GTK_FORM, "KORAVEN native form"}));
    ASSERT_TRUE(Sway->NativeWindowFocused("KORAVEN native form"));
    KeySenderChoice choice = ChooseKeySender("");
    ASSERT_NE(choice.Sender, nullptr) << choice.Reason.toStdString();
    ASSERT_EQ(form.ReadLine(), "active") << "the seat has a keyboard now, which enters the form";
    ASSERT_NE(choice.Clipboard, nullptr) << "the wlroots keyboard, with data control";
    TemplatePlayer player(*choice.Sender, *choice.Clipboard);
    const struct {
        int CidStyle;
        const char* Line;
    } styles[] = {{2, "1-2345-67890-12-3|สมชาย|ใจดี"}, {1, "1 2345 67890 12 3|สมชาย|ใจดี"}};
    for (const auto& style : styles) {
        ASSERT_TRUE(player.playTemplate("CID;[TAB];TNAME;[TAB];TLAST;[CRLF];", SampleCard(),
                                        {.CidStyle = style.CidStyle, .DataType = 1}, {}));
        EXPECT_EQ(form.ReadLine(), style.Line);
        EXPECT_TRUE(choice.Clipboard->PasteServed());
    }
}

// The picture travels through the data-control clipboard as PNG, so the
// native program gets the photo's pixels exactly.
TEST_F(FillFormOnSway, ThePhotoArrivesInANativeProgramAsAPictureOfTheCardPhotoSize) {
    const QImage photo = DecodeJpeg(CardFilePhoto("somchai")).ValueOrEmpty();
    ASSERT_FALSE(photo.isNull());
    OtherProgram target(
        Sway->AsUser({"python3", KORAVEN_GTK_PASTE_TARGET, "KORAVEN native picture target"}));
    ASSERT_TRUE(Sway->NativeWindowFocused("KORAVEN native picture target"));
    KeySenderChoice choice = ChooseKeySender("");
    ASSERT_NE(choice.Sender, nullptr) << choice.Reason.toStdString();
    ASSERT_NE(choice.Clipboard, nullptr) << "the wlroots keyboard, with data control";
    TemplatePlayer player(*choice.Sender, *choice.Clipboard);
    ASSERT_TRUE(
        player.playTemplate("PHOTO;", SampleCard(), {}, {.ReadPhoto = true, .Picture = photo}));
    EXPECT_EQ(target.ReadLine(20000), PictureLine(photo));
    EXPECT_TRUE(choice.Clipboard->PasteServed());
}

} // namespace
