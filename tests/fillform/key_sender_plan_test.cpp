// Which key sender Fill Form uses in which session, and what a forcing
// setting does.
#include "fillform/key_sender_plan.h"

#include <gtest/gtest.h>

namespace {

// Runs one table of settings and session facts through PlanKeySender and checks both the kind
// chosen and a part of the reason given. An empty setting or "auto" leaves the choice to the
// session, while "portal", "x11" and "wlroots" win even over facts that speak against them, as
// "wlroots" in the plain X11 session shows.
TEST(KeySenderPlan, TheSessionAndTheSettingChooseTheSender) {
    const SessionFacts x11{};
    const SessionFacts sway{.Wayland = true, .WlrootsProtocols = true};
    const SessionFacts otherWayland{.Wayland = true};
    const SessionFacts gnome{.Wayland = true, .PortalKeyboard = true};
    const struct {
        const char* Setting;
        SessionFacts Facts;
        KeySenderKind Kind;
        // Only a part of the reason, so the rest of its wording may change. An unknown setting
        // such as "xtest" has to be named in it, and the sender is then the one "auto" gives for
        // the same facts.
        const char* WhyPart;
    } cases[] = {
        {"", x11, KeySenderKind::X11, "not a Wayland session"},
        {"auto", sway, KeySenderKind::Wlroots, "virtual keyboard"},
        {"", otherWayland, KeySenderKind::X11, "reach X11 programs only"},
        {"", gnome, KeySenderKind::Portal, "consent"},
        {"portal", sway, KeySenderKind::Portal, "KEYSENDER=portal"},
        {"x11", sway, KeySenderKind::X11, "KEYSENDER=x11"},
        {"wlroots", x11, KeySenderKind::Wlroots, "KEYSENDER=wlroots"},
        {"xtest", sway, KeySenderKind::Wlroots, "KEYSENDER=xtest is unknown"},
    };
    for (const auto& c : cases) {
        const KeySenderPlan plan = PlanKeySender(c.Setting, c.Facts);
        EXPECT_EQ(plan.Kind, c.Kind) << c.Setting << ": " << plan.Why;
        EXPECT_NE(plan.Why.find(c.WhyPart), std::string::npos) << plan.Why;
    }
}

} // namespace
