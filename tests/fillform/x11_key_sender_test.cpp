// The X11 key sender off the X11 platform (the designer's tests run on the
// offscreen one).
#include "fillform/x11_key_sender.h"

#include <gtest/gtest.h>

namespace {

TEST(KeySenderFactory, OffTheX11PlatformThereIsNoSenderButAReason) {
    const KeySenderChoice choice = CreateKeySender();
    EXPECT_EQ(choice.Sender, nullptr);
    EXPECT_TRUE(choice.Reason.contains("offscreen")) << choice.Reason.toStdString();
}

} // namespace
