// The smart-card component against the real pcscd with the two vpcd readers
// and the virtual card, delivering through Qt's event loop.

#include "tests/support/component_fixture.h"
#include "tests/support/pcsc_service.h"
#include "tests/support/virtual_card.h"
#include "tools/vcard/card_profile.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;
const std::string& R0 = pcsc_service::kReader0;
const std::string& R1 = pcsc_service::kReader1;

class RealMonitor : public ComponentTest {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(pcsc_service::EnsureRunning(why)) << why;
    }

    // A card played in or pulled out is seen by the service a moment later.
    static void WaitUntilEmpty(const std::string& reader) {
        ASSERT_TRUE(pcsc_service::WaitForCard(reader, false));
    }

    static std::string AtrOf(const std::string& card) {
        CardProfile profile;
        std::string error;
        EXPECT_TRUE(LoadCardProfile(CardFile(card), profile, error)) << error;
        return BytesToHex(profile.Atr);
    }
};

} // namespace

TEST_F(RealMonitor, StartingWithEmptyReadersFindsThemThenReportsNoCard) {
    WaitUntilEmpty(R0);
    WaitUntilEmpty(R1);
    StartComponent();
    ASSERT_TRUE(WaitForEvents(4));
    EXPECT_EQ(Recorder.Events,
              (Strings{"found " + R0, "found " + R1, "remove " + R0, "remove " + R1}));
    EXPECT_EQ(Component->ReaderNames(), (Strings{R0, R1})) << "in the service's order";
}

TEST_F(RealMonitor, StartingWithACardReportsItsAtrByteForByte) {
    WaitUntilEmpty(R1);
    VirtualCard card("somchai", pcsc_service::kPort0);
    ASSERT_TRUE(pcsc_service::WaitForCard(R0, true));
    StartComponent();
    ASSERT_TRUE(WaitForEvents(4));
    EXPECT_EQ(Recorder.Events, (Strings{"found " + R0, "found " + R1,
                                        "insert " + R0 + " " + AtrOf("somchai"), "remove " + R1}));
    EXPECT_EQ(BytesToHex(Component->ReaderByName(R0)->Atr), AtrOf("somchai"));
}

TEST_F(RealMonitor, ReportsACardPlayedInLaterAndPulledOut) {
    WaitUntilEmpty(R0);
    WaitUntilEmpty(R1);
    StartComponent();
    ASSERT_TRUE(WaitForEvents(4));
    VirtualCard card("malee", pcsc_service::kPort1);
    ASSERT_TRUE(WaitForEvents(5));
    EXPECT_EQ(Recorder.Events[4], "insert " + R1 + " " + AtrOf("malee"));
    card.Pull();
    ASSERT_TRUE(WaitForEvents(6));
    EXPECT_EQ(Recorder.Events[5], "remove " + R1);
}

TEST_F(RealMonitor, SurvivesTheServiceStoppingAndStartingAgain) {
    WaitUntilEmpty(R0);
    WaitUntilEmpty(R1);
    StartComponent();
    ASSERT_TRUE(WaitForEvents(4));
    pcsc_service::Stop();
    // Every reader goes with the service, before the service is told gone.
    ASSERT_TRUE(WaitForEvents(7));
    EXPECT_EQ(Strings(Recorder.Events.begin() + 4, Recorder.Events.end()),
              (Strings{"removed " + R1, "removed " + R0, "service lost"}));
    EXPECT_TRUE(Component->ReaderNames().empty());
    EXPECT_FALSE(Component->ServiceAnswers());

    // Every context made before is dead for the new service: they are all
    // made anew, and the readers come back.
    std::string why;
    ASSERT_TRUE(pcsc_service::EnsureRunning(why)) << why;
    ASSERT_TRUE(WaitForEvents(12));
    EXPECT_EQ(
        Strings(Recorder.Events.begin() + 7, Recorder.Events.end()),
        (Strings{"service back", "found " + R0, "found " + R1, "remove " + R0, "remove " + R1}));
    EXPECT_EQ(Component->ReaderNames(), (Strings{R0, R1}));
    VirtualCard card("somchai", pcsc_service::kPort0);
    ASSERT_TRUE(WaitForEvents(13));
    EXPECT_EQ(Recorder.Events[12], "insert " + R0 + " " + AtrOf("somchai"));
}
