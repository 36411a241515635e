// A reader object against the real pcscd, its vpcd readers and the virtual
// Thai ID card.

#include "pcsc/reader.h"
#include "tests/support/pcsc_service.h"
#include "tests/support/virtual_card.h"
#include "tools/vcard/card_profile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class RealReader : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(pcsc_service::EnsureRunning(why)) << why;
        ASSERT_TRUE(Raw.Load());
        Reader = std::make_unique<TPCSCReader>(pcsc_service::kReader0, Raw);
        // A card pulled by the test before may still be listed for a moment.
        ASSERT_TRUE(PollUntil(rsNoCard));
        // Set after the wait above, so that settling on the empty reader is not counted and
        // Changes starts each test at 0.
        Reader->OnStateChange = [this](TPCSCReader&) { ++Changes; };
    }

    // Polls as the monitor does until the reader reaches the state, at most 10 s.
    bool PollUntil(TReaderState state) {
        // A thousand rounds with 10 ms of sleep make the 10 s. When the state is already the
        // wanted one, the function returns without polling at all.
        for (int i = 0; i < 1000 && Reader->State != state; ++i) {
            Reader->UpdateStatus();
            if (Reader->State != state) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return Reader->State == state;
    }

    // Sends a command written in hex. The expected result of 0 covers the transport alone: a
    // refusal by the card still passes here and shows in the status word, which the caller checks.
    Bytes Exchange(const std::string& command, std::uint16_t& statusWord) {
        Bytes response;
        EXPECT_EQ(Reader->Transmit(HexToBytes(command), response, statusWord), 0u) << command;
        return response;
    }

    static CardProfile Profile(const std::string& card) {
        CardProfile profile;
        std::string error;
        EXPECT_TRUE(LoadCardProfile(CardFile(card), profile, error)) << error;
        return profile;
    }

    // Declared before Reader, and so destroyed after the reader that was built on it.
    TPCSCRaw Raw;
    std::unique_ptr<TPCSCReader> Reader;
    int Changes = 0;
};

} // namespace

TEST_F(RealReader, FollowsACardThroughInsertionConnectionAndRemoval) {
    // The fixture's reader left its first state before its callback was set, so a second object is
    // needed to show that the first poll reports the empty reader.
    TPCSCReader fresh(pcsc_service::kReader0, Raw);
    int freshChanges = 0;
    fresh.OnStateChange = [&](TPCSCReader&) { ++freshChanges; };
    fresh.UpdateStatus();
    EXPECT_EQ(fresh.State, rsNoCard);
    EXPECT_EQ(freshChanges, 1);

    VirtualCard card("somchai");
    ASSERT_TRUE(PollUntil(rsAvailable));
    EXPECT_EQ(Changes, 1);
    EXPECT_TRUE(Reader->AtrValid);
    EXPECT_EQ(Reader->Atr, Profile("somchai").Atr);
    for (int i = 0; i < 5; ++i) {
        Reader->UpdateStatus();
    }
    EXPECT_EQ(Changes, 1) << "polls with unchanged flags report nothing";

    ASSERT_EQ(Reader->Connect(scard::SHARE_SHARED), 0u);
    EXPECT_EQ(Reader->Protocol, cpT0);
    // The state does become rsShared, but the count stays at 1.
    ASSERT_TRUE(PollUntil(rsShared));
    EXPECT_EQ(Changes, 1) << "the program's own connection is not reported";
    EXPECT_TRUE(Reader->AtrValid);

    EXPECT_EQ(Reader->Disconnect(scard::UNPOWER_CARD), 0u);
    EXPECT_FALSE(Reader->IsConnected());
    ASSERT_TRUE(PollUntil(rsAvailable));
    // Letting go of the card is reported although connecting was not, which brings the count from
    // 1 to 2.
    EXPECT_EQ(Changes, 2);

    ASSERT_EQ(Reader->Connect(scard::SHARE_SHARED), 0u);
    card.Pull();
    ASSERT_TRUE(PollUntil(rsNoCard));
    // The second connection again adds nothing and the removal adds one.
    EXPECT_EQ(Changes, 3);
    // Nobody called Disconnect this time: noticing the removal during a poll ends the connection
    // and clears the ATR.
    EXPECT_FALSE(Reader->IsConnected());
    EXPECT_FALSE(Reader->AtrValid);
    EXPECT_TRUE(Reader->Atr.empty());
}

TEST_F(RealReader, SelectsTheThaiApplicationAndReadsTheIdNumber) {
    VirtualCard card("somchai");
    ASSERT_TRUE(PollUntil(rsAvailable));
    ASSERT_EQ(Reader->Connect(scard::SHARE_SHARED), 0u);

    std::uint16_t statusWord = 0;
    // SELECT by name: 08 is the length of the application identifier that follows. A first status
    // byte of 61 means success with response bytes waiting.
    EXPECT_TRUE(Exchange("00A4040008A000000054480001", statusWord).empty());
    EXPECT_EQ(statusWord >> 8, 0x61);

    EXPECT_TRUE(Exchange("80B0000402000D", statusWord).empty());
    // The low byte counts the waiting bytes: 0x0D is 13, the digits of the citizen number.
    // Transmit does not fetch them itself, so the test sends GET RESPONSE (C0) with that same
    // length.
    ASSERT_EQ(statusWord, 0x610D);
    const Bytes cid = Exchange("00C000000D", statusWord);
    EXPECT_EQ(statusWord, 0x9000);
    EXPECT_EQ(std::string(cid.begin(), cid.end()), "3409900123451");

    // The card refuses what it does not know, and the status word says so.
    EXPECT_TRUE(Exchange("00B0000000", statusWord).empty());
    EXPECT_EQ(statusWord, 0x6D00);
    Reader->Disconnect(scard::UNPOWER_CARD);
}

TEST_F(RealReader, ACardAnsweringDirectlyReturnsTheDataWith9000) {
    VirtualCard card("malee", pcsc_service::kPort0, "--kind direct");
    ASSERT_TRUE(PollUntil(rsAvailable));
    ASSERT_EQ(Reader->Connect(scard::SHARE_SHARED), 0u);
    std::uint16_t statusWord = 0;
    Exchange("00A4040008A000000054480001", statusWord);
    EXPECT_EQ(statusWord >> 8, 0x61);
    // The same read command as for the other card, but data and 9000 come back in one exchange, so
    // no GET RESPONSE follows. Selecting the application still answers 61 on this card.
    const Bytes cid = Exchange("80B0000402000D", statusWord);
    EXPECT_EQ(statusWord, 0x9000);
    EXPECT_EQ(std::string(cid.begin(), cid.end()), "3100500456783");
    Reader->Disconnect(scard::UNPOWER_CARD);
}

TEST_F(RealReader, PaymentAndRefusingCardsDoNotSelectTheThaiApplication) {
    // OwnSelect is the command that selects the card's own application, or null for the card that
    // has none to try.
    const struct {
        const char* Kind;
        const char* OwnSelect;
    } cases[] = {
        {"visa", "00A4040007A0000000031010"},
        {"mastercard", "00A4040007A0000000041010"},
        {"refusing", nullptr},
    };
    for (const auto& c : cases) {
        VirtualCard card("john", pcsc_service::kPort0, std::string("--kind ") + c.Kind);
        ASSERT_TRUE(PollUntil(rsAvailable)) << c.Kind;
        ASSERT_EQ(Reader->Connect(scard::SHARE_SHARED), 0u);
        std::uint16_t statusWord = 0;
        Exchange("00A4040008A000000054480001", statusWord);
        EXPECT_NE(statusWord >> 8, 0x61) << c.Kind;
        // Success here shows that the card does answer, so the failed selection above is about the
        // Thai application and not about a dead connection.
        if (c.OwnSelect != nullptr) {
            Exchange(c.OwnSelect, statusWord);
            EXPECT_EQ(statusWord >> 8, 0x61) << c.Kind;
        }
        Reader->Disconnect(scard::UNPOWER_CARD);
        card.Pull();
        // The next round plays its card into the same reader. Waiting for the empty state first
        // makes the next rsAvailable stand for the new card and not for a state left from this
        // one.
        ASSERT_TRUE(PollUntil(rsNoCard));
    }
}

TEST_F(RealReader, ADirectConnectionRefusesTransmit) {
    VirtualCard card("somchai");
    ASSERT_TRUE(PollUntil(rsAvailable));
    // A direct connection is to the reader itself, with no card protocol agreed, hence cpRaw
    // although a card is present.
    ASSERT_EQ(Reader->Connect(scard::SHARE_DIRECT), 0u);
    EXPECT_TRUE(Reader->DirectConnection);
    EXPECT_EQ(Reader->Protocol, cpRaw);
    // Connecting while connected returns success without applying the new share mode, so changing
    // the mode takes a Disconnect first.
    EXPECT_EQ(Reader->Connect(scard::SHARE_SHARED), 0u) << "a second connect changes nothing";
    EXPECT_EQ(Reader->Protocol, cpRaw);
    // Both outputs start with something in them, so the checks below prove that a refused Transmit
    // clears them.
    Bytes response{1};
    std::uint16_t statusWord = 1;
    // The code is PC/SC's invalid parameter.
    EXPECT_EQ(Reader->Transmit(HexToBytes("00A4040008A000000054480001"), response, statusWord),
              0x80100004u);
    EXPECT_TRUE(response.empty());
    EXPECT_EQ(statusWord, 0);
    EXPECT_EQ(Reader->Disconnect(scard::LEAVE_CARD), 0u);
}

TEST_F(RealReader, ReadsTheReaderAttributesAndLeavesNoConnection) {
    // Called with no connection open, so any that it needs for the reading must be closed again by
    // the time it returns.
    Reader->ReadAttributes();
    EXPECT_FALSE(Reader->IsConnected());
    EXPECT_FALSE(Reader->FriendlyName.empty());
}

TEST_F(RealReader, AnUnknownReaderNameGivesResultCodes) {
    TPCSCReader ghost("No Such Reader 99", Raw);
    int changes = 0;
    ghost.OnStateChange = [&](TPCSCReader&) { ++changes; };
    EXPECT_NE(ghost.Connect(scard::SHARE_SHARED), 0u);
    EXPECT_FALSE(ghost.IsConnected());
    // A poll that fails leaves the state at rsUnknown and calls no callback, so a bad name looks
    // the same as a reader never polled.
    ghost.UpdateStatus();
    EXPECT_EQ(ghost.State, rsUnknown);
    EXPECT_EQ(changes, 0);
    ghost.ReadAttributes();
    // With no attributes to read, the friendly name falls back to the reader's name.
    EXPECT_EQ(ghost.FriendlyName, "No Such Reader 99");
    TPCSCReader unnamed("", Raw);
    EXPECT_NE(unnamed.Connect(scard::SHARE_SHARED), 0u);
}

TEST_F(RealReader, WithoutTheServiceEverythingFailsWithResultCodes) {
    // The service is shared by the tests, so it is started again at the end. The checks up to
    // there use EXPECT, apart from loading the library, so that a failed one does not skip the
    // restart.
    pcsc_service::Stop();
    TPCSCRaw raw;
    // Loading needs the library alone and works with the service stopped; the first call that
    // needs the service is the one for a context.
    ASSERT_TRUE(raw.Load());
    SCARDCONTEXT context = 0;
    EXPECT_EQ(raw.EstablishContext(scard::SCOPE_SYSTEM, nullptr, nullptr, &context),
              0x8010001Du); // the resource manager is not running
    TPCSCReader orphan(pcsc_service::kReader0, raw);
    int changes = 0;
    orphan.OnStateChange = [&](TPCSCReader&) { ++changes; };
    orphan.UpdateStatus();
    EXPECT_EQ(changes, 0);
    EXPECT_NE(orphan.Connect(scard::SHARE_SHARED), 0u);
    orphan.ReadAttributes();
    EXPECT_EQ(orphan.FriendlyName, pcsc_service::kReader0);

    std::string why;
    EXPECT_TRUE(pcsc_service::EnsureRunning(why)) << why;
}
