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
    StartComponent();
    ASSERT_TRUE(WaitForEvents(4));
    const SCARDCONTEXT before = Component->Context;
    pcsc_service::Stop();
    // The listing fails twice without the service: every reader goes.
    ASSERT_TRUE(WaitForEvents(6));
    EXPECT_EQ(Strings(Recorder.Events.begin() + 4, Recorder.Events.end()),
              (Strings{"removed " + R1, "removed " + R0}));
    EXPECT_TRUE(Component->Readers.empty());

    std::string why;
    ASSERT_TRUE(pcsc_service::EnsureRunning(why)) << why;
    RunEventLoopFor(300);
    // The component's own context, lost with the old service, is replaced
    // inside the next listing, which then works again.
    Strings names;
    Component->ListReaderNames(names);
    EXPECT_EQ(names, (Strings{R0, R1}));
    EXPECT_NE(Component->Context, before);
    Component->RefreshReaderList();
    EXPECT_EQ(Component->ReaderNames(), (Strings{R0, R1}));
}
