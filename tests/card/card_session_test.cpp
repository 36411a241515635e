// The main window's connection, exchange and console lines, against the
// stand-in PC/SC library that answers whatever a test needs.

#include "card/card_session.h"
#include "tests/support/fake_pcsc_control.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// The monitor is never started here: the tests refresh and poll by hand.
struct NoUiThread : UserInterfaceThread {
    void Post(std::function<void()>) override {}
};

class CardSessionWithFakeLibrary : public testing::Test {
protected:
    void SetUp() override {
        Fake.SetReaders({"Reader 0", "Reader 1"});
        Fake.SetReaderState("Reader 0", 0x20, "3B 67 00");
        Pcsc.RefreshReaderList();
        Pcsc.PollReaders();
        Session.SyncReaderList();
    }

    FakePcscControl Fake;
    NoUiThread Ui;
    TPCSC Pcsc{Ui, Fake.Path()};
    Strings Log;
    CardSession Session{Pcsc, [this](const std::string& line) { Log.push_back(line); }};
};

} // namespace

TEST_F(CardSessionWithFakeLibrary, SendApduGivesDataTwoDigitsOrNothing) {
    ASSERT_EQ(Session.ConnectShared(), scard::S_SUCCESS);
    const struct {
        const char* Answer;
        const char* Text;
    } cases[] = {
        {"33 34 30 90 00", "33 34 30"},
        {"61 0D", "0D"},
        {"41 90 00", "41"}, // one data byte looks like a 61xx length: so be it
        {"90 00", ""},
        {"6A 82", ""},
        {"6C 0D", ""},
    };
    for (const auto& c : cases) {
        Fake.SetTransmitAnswer(c.Answer);
        EXPECT_EQ(Session.SendApdu("00A4040008A000000054480001"), c.Text) << c.Answer;
        EXPECT_FALSE(Session.Exchange("00A4040008A000000054480001").Failed)
            << "refused is no failure";
    }
    EXPECT_EQ(Log, Strings{"Step 1 Card Connected."});
}

TEST_F(CardSessionWithFakeLibrary, FailuresAreLoggedWithTheCodeAndItsSentence) {
    EXPECT_EQ(Session.SendApdu("80B0000402000D"), "") << "not connected";
    ASSERT_EQ(Session.ConnectShared(), scard::S_SUCCESS);
    Fake.SetTransmitAnswer("90 00", 0x80100069);
    const ApduAnswer answer = Session.Exchange("80B0000402000D");
    EXPECT_TRUE(answer.Failed);
    EXPECT_TRUE(answer.Data.empty());
    EXPECT_EQ(answer.Text(), "");
    EXPECT_EQ(Log, (Strings{"Command Transmit failed with error code 80100004 (One or more of the "
                            "supplied parameters could not be properly interpreted.)",
                            "Step 1 Card Connected.",
                            "Command Transmit failed with error code 80100069 (The smart card "
                            "has been removed, so further communication is not possible.)"}));
}

TEST_F(CardSessionWithFakeLibrary, TheConsoleLogsTheNormalisedCommandAndTheAnswer) {
    ASSERT_EQ(Session.ConnectShared(), scard::S_SUCCESS);
    Log.clear();
    // "สมชาย" in code page 874, a byte the code page leaves empty (0xDB) and NUL.
    Fake.SetTransmitAnswer("CA C1 AA D2 C2 DB 00 90 00");
    Session.Transmit("00 a4 04 00");
    EXPECT_EQ(Log, (Strings{"Sending APDU to card: 00 A4 04 00", "SCardTransmit succeeded.",
                            "Card response status word: 9000 (OK)", "Card response data: สมชาย"}));
    Log.clear();
    Fake.SetTransmitAnswer("6A 82");
    Session.Transmit("00A4040008A000000054480002");
    EXPECT_EQ(Log.back(), "Card response status word: 6A82 (Wrong parameter. File not found.)");
    Log.clear();
    Fake.SetTransmitAnswer("", 0x80100016);
    Session.Transmit("00C00000");
    EXPECT_EQ(Log.back(), "SCardTransmit failed with error code 80100016 (An attempt was made to "
                          "end a non-existent transaction.)");
}

TEST_F(CardSessionWithFakeLibrary, ControlsFollowTheFirstReaderAndItsConnection) {
    const auto state = [](const ConnectionControls& c) {
        return std::to_string(c.ConnectShared) + std::to_string(c.Start) +
               std::to_string(c.Disconnect) + std::to_string(c.CommandBox) +
               std::to_string(c.Transmit);
    };
    EXPECT_EQ(state(Session.Controls("x")), "11000") << "card present, not connected";
    ASSERT_EQ(Session.ConnectShared(), scard::S_SUCCESS);
    EXPECT_EQ(state(Session.Controls(" 0 ")), "00110") << "connected, one character";
    EXPECT_EQ(state(Session.Controls("00C00000")), "00111");
    ASSERT_TRUE(Session.Disconnect());
    EXPECT_EQ(Log.back(), "Card Disconnected.");

    Fake.SetReaderState("Reader 0", 0x10);
    Pcsc.PollReaders();
    EXPECT_EQ(state(Session.Controls("x")), "00000") << "no card in the first reader";

    Fake.SetReaders({});
    Pcsc.RefreshReaderList();
    Session.SyncReaderList();
    EXPECT_TRUE(Session.ReaderList.empty());
    EXPECT_EQ(state(Session.Controls("x")), "00000");
    Log.clear();
    EXPECT_EQ(Session.ConnectShared(), scard::E_NO_READERS_AVAILABLE);
    EXPECT_FALSE(Session.Disconnect());
    EXPECT_TRUE(Log.empty()) << "without a reader nothing is logged";
}

TEST_F(CardSessionWithFakeLibrary, TheReaderListFollowsTheComponentInItsOrder) {
    EXPECT_EQ(Session.ReaderList, (Strings{"Reader 0", "Reader 1"}));
    Fake.SetReaders({"Reader 1", "Reader 2"});
    Pcsc.RefreshReaderList();
    Session.SyncReaderList();
    EXPECT_EQ(Session.ReaderList, (Strings{"Reader 1", "Reader 2"}));
}
