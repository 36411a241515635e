// The card connection, its exchanges and the console's lines, against the
// stand-in PC/SC library that answers whatever a test needs.

#include "card/card_session.h"
#include "tests/support/fake_pcsc_control.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// Log collects the lines the session reports. Session is declared last because it is built from
// Fake's path and its callback writes to Log; it is also destroyed first, while both still exist.
class CardSessionWithFakeLibrary : public testing::Test {
protected:
    void SetUp() override {
        Fake.SetReaders({"Reader 0", "Reader 1"});
        Fake.SetReaderState("Reader 0", 0x20, "3B 67 00");
        // A session has no reader until Use is called, and connecting would then fail with
        // E_NO_READERS_AVAILABLE.
        Session.Use("Reader 0");
    }

    FakePcscControl Fake;
    Strings Log;
    CardSession Session{Fake.Path(), [this](const std::string& line) { Log.push_back(line); }};
};

} // namespace

TEST_F(CardSessionWithFakeLibrary, SendApduGivesDataTwoDigitsOrNothing) {
    ASSERT_EQ(Session.ConnectShared(), scard::S_SUCCESS);
    // The last two bytes are the status word. After 90 00 the data before it is returned, and
    // after 61 the second byte, the length of the waiting data. 6C also carries a length, but
    // gives nothing, like a refusal.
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
    // Refusals leave no line in the log from SendApdu or Exchange; only the connection is there.
    EXPECT_EQ(Log, Strings{"Step 1 Card Connected."});
}

TEST_F(CardSessionWithFakeLibrary, FailuresAreLoggedWithTheCodeAndItsSentence) {
    // Sending without a connection does not stop quietly: the text is empty, but a failure line
    // with its code is logged, the first one expected below.
    EXPECT_EQ(Session.SendApdu("80B0000402000D"), "") << "not connected";
    ASSERT_EQ(Session.ConnectShared(), scard::S_SUCCESS);
    // The call fails although the answer holds a good status word. The result code decides, so the
    // bytes must not be taken as success or data.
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
    // The command is logged in upper case whatever was typed. Of the seven data bytes only five
    // letters appear: the unassigned byte and the NUL are left out of the text.
    EXPECT_EQ(Log, (Strings{"Sending APDU to card: 00 A4 04 00", "SCardTransmit succeeded.",
                            "Card response status word: 9000 (OK)", "Card response data: สมชาย"}));
    Log.clear();
    Fake.SetTransmitAnswer("6A 82");
    Session.Transmit("00A4040008A000000054480002");
    // Being the last line, it also shows that no data line follows an answer without data.
    EXPECT_EQ(Log.back(), "Card response status word: 6A82 (Wrong parameter. File not found.)");
    Log.clear();
    Fake.SetTransmitAnswer("", 0x80100016);
    Session.Transmit("00C00000");
    // When the call itself fails, the log ends with this line and no status word is reported.
    EXPECT_EQ(Log.back(), "SCardTransmit failed with error code 80100016 (An attempt was made to "
                          "end a non-existent transaction.)");
}

TEST_F(CardSessionWithFakeLibrary, ConnectionsGoToTheReaderInUseAndAreTold) {
    ASSERT_EQ(Session.ConnectShared(), scard::S_SUCCESS);
    EXPECT_TRUE(Session.IsConnected());
    Session.CloseConnection();
    EXPECT_FALSE(Session.IsConnected());
    // Closing again is harmless and is logged again, so the log tells of requests to disconnect
    // rather than of connections ended.
    Session.CloseConnection();
    EXPECT_EQ(Log, (Strings{"Step 1 Card Connected.", "Card Disconnected.", "Card Disconnected."}))
        << "a disconnection without a connection is told too";

    ASSERT_EQ(Session.ConnectShared(), scard::S_SUCCESS);
    // A connection belongs to the reader it was made on, so changing the reader closes it, and the
    // caller has to connect again.
    Session.Use("Reader 1");
    EXPECT_FALSE(Session.IsConnected()) << "the other reader's connection was closed";
    EXPECT_EQ(Session.Reader()->ReaderName, "Reader 1");

    Log.clear();
    // The library still offers two readers; the error comes from this session never having been
    // given one with Use.
    CardSession unused(Fake.Path(), [this](const std::string& line) { Log.push_back(line); });
    EXPECT_EQ(unused.ConnectShared(), scard::E_NO_READERS_AVAILABLE);
    EXPECT_TRUE(Log.empty()) << "without a reader nothing is logged";
}
