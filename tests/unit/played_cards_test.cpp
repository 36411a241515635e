// The stand-in PC/SC library's played cards as the binding sees them: a card
// per reader, the sharing flags pcscd reports for open connections, the
// reset of a reconnection and a reader that hangs.

#include "pcsc/reader.h"
#include "tests/support/card_file.h"
#include "tests/support/fake_pcsc_control.h"
#include "tests/support/sample_card.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

namespace {

using Strings = std::vector<std::string>;

const std::string kReader0 = "Reader 0";
const std::string kReader1 = "Reader 1";
const Bytes kSelect = HexToBytes("00 A4 04 00 08 A0 00 00 00 54 48 00 01");
const Bytes kReadCid = HexToBytes("80 B0 00 04 02 00 0D"); // answered at once by direct cards

// What the card answers to a read of its identification number: the number,
// or the status word in hex, or the failure code in hex.
std::string ReadCid(TPCSCReader& reader, bool select = true) {
    Bytes response;
    std::uint16_t statusWord = 0;
    std::uint32_t result = select ? reader.Transmit(kSelect, response, statusWord) : 0;
    if (result == 0) {
        result = reader.Transmit(kReadCid, response, statusWord);
    }
    std::ostringstream text;
    text << std::hex << std::uppercase;
    if (result != 0) {
        text << result;
    } else if (statusWord != 0x9000) {
        text << statusWord;
    } else {
        text << std::string(response.begin(), response.end());
    }
    return text.str();
}

class PlayedCards : public testing::Test {
protected:
    void SetUp() override {
        Fake.SetReaders({kReader0, kReader1});
        ASSERT_TRUE(Raw.Load());
        ASSERT_EQ(Raw.EstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &Context), 0u);
    }

    void Insert(const std::string& reader, const std::string& card) {
        ASSERT_TRUE(Fake.InsertCard(reader, CardFile(card), CardKind::ThaiIdDirect));
    }

    DWORD EventState(const std::string& reader) {
        scard::ReaderState state{};
        state.szReader = reader.c_str();
        EXPECT_EQ(Raw.GetStatusChange(Context, 0, &state, 1), 0u);
        return state.dwEventState;
    }

    FakePcscControl Fake;
    TPCSCRaw Raw{Fake.Path()};
    SCARDCONTEXT Context = 0;
    TPCSCReader Reader0{kReader0, Raw};
    TPCSCReader Reader1{kReader1, Raw};
};

} // namespace

TEST_F(PlayedCards, EachReaderAnswersFromItsOwnCardUntilThatCardLeaves) {
    Insert(kReader0, "somchai");
    Insert(kReader1, "john");
    Insert(kReader1, "malee"); // in place of john
    ASSERT_EQ(Reader0.Connect(scard::SHARE_SHARED), 0u);
    ASSERT_EQ(Reader1.Connect(scard::SHARE_SHARED), 0u);
    const std::string somchai = CardFileRecord("somchai").CID;
    const std::string malee = CardFileRecord("malee").CID;
    EXPECT_EQ(ReadCid(Reader0), somchai);
    EXPECT_EQ(ReadCid(Reader1), malee);

    Fake.PullCardFrom(kReader0);
    EXPECT_EQ(ReadCid(Reader0), "80100069");
    EXPECT_EQ(ReadCid(Reader1), malee);
    EXPECT_EQ(EventState(kReader0), DWORD{SCARD_STATE_EMPTY});

    Fake.PullCard();
    EXPECT_EQ(ReadCid(Reader1), "80100069");
    const Strings log = Fake.Log();
    for (const auto& entry : {"connect:Reader 0", "connect:Reader 1"}) {
        EXPECT_NE(std::find(log.begin(), log.end(), entry), log.end()) << entry;
    }
}

// As pcscd reports it: a card held by a shared connection is in use, one
// held exclusively is exclusive, and a direct connection leaves it free.
TEST_F(PlayedCards, AnOpenConnectionMarksTheCardUntilItCloses) {
    Insert(kReader0, "somchai");
    Fake.SetReaderState(kReader1, SCARD_STATE_PRESENT, "3B 67 00");
    const struct {
        std::uint32_t ShareMode;
        DWORD Added;
    } cases[] = {
        {scard::SHARE_SHARED, SCARD_STATE_INUSE},
        {SCARD_SHARE_EXCLUSIVE, SCARD_STATE_EXCLUSIVE},
        {scard::SHARE_DIRECT, 0},
    };
    for (const auto& c : cases) {
        for (const std::string& reader : {kReader0, kReader1}) {
            SCOPED_TRACE(reader + " share mode " + std::to_string(c.ShareMode));
            TPCSCReader connection(reader, Raw);
            ASSERT_EQ(connection.Connect(c.ShareMode), 0u);
            EXPECT_EQ(EventState(reader), SCARD_STATE_PRESENT | c.Added);
            EXPECT_EQ(EventState(reader == kReader0 ? kReader1 : kReader0),
                      DWORD{SCARD_STATE_PRESENT});
            Fake.ClearLog();
            ASSERT_EQ(connection.Disconnect(scard::LEAVE_CARD), 0u);
            EXPECT_EQ(Fake.Log(), Strings{"disconnect:" + reader});
            EXPECT_EQ(EventState(reader), DWORD{SCARD_STATE_PRESENT});
        }
    }
    // Two shared connections: in use until the last one closes.
    ASSERT_EQ(Reader0.Connect(scard::SHARE_SHARED), 0u);
    TPCSCReader second(kReader0, Raw);
    ASSERT_EQ(second.Connect(scard::SHARE_SHARED), 0u);
    ASSERT_EQ(Reader0.Disconnect(scard::LEAVE_CARD), 0u);
    EXPECT_EQ(EventState(kReader0), DWORD{SCARD_STATE_PRESENT | SCARD_STATE_INUSE});
    ASSERT_EQ(second.Disconnect(scard::LEAVE_CARD), 0u);
    EXPECT_EQ(EventState(kReader0), DWORD{SCARD_STATE_PRESENT});
    // Releasing a context closes the connections made in it, as pcscd does.
    SCARDCONTEXT other = 0;
    ASSERT_EQ(Raw.EstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &other), 0u);
    SCARDHANDLE handle = 0;
    DWORD active = 0;
    ASSERT_EQ(Raw.Connect(other, kReader0.c_str(), SCARD_SHARE_EXCLUSIVE, SCARD_PROTOCOL_T0,
                          &handle, &active),
              0u);
    EXPECT_EQ(EventState(kReader0), DWORD{SCARD_STATE_PRESENT | SCARD_STATE_EXCLUSIVE});
    ASSERT_EQ(Raw.ReleaseContext(other), 0u);
    EXPECT_EQ(EventState(kReader0), DWORD{SCARD_STATE_PRESENT});
    // An empty reader is never in use.
    Fake.SetReaderState(kReader1, SCARD_STATE_EMPTY);
    ASSERT_EQ(Reader1.Connect(scard::SHARE_SHARED), 0u);
    EXPECT_EQ(EventState(kReader1), DWORD{SCARD_STATE_EMPTY});
}

TEST_F(PlayedCards, AReconnectionThatResetsTheCardForgetsItsSelection) {
    Insert(kReader0, "somchai");
    auto* reconnect = reinterpret_cast<decltype(&SCardReconnect)>(Raw.Slots[TPCSCRaw::epReconnect]);
    ASSERT_NE(reconnect, nullptr);
    const std::string cid = CardFileRecord("somchai").CID;
    const struct {
        DWORD Initialization;
        std::string AfterReconnection; // a read without a new selection
    } cases[] = {
        {SCARD_LEAVE_CARD, cid},
        {SCARD_RESET_CARD, "6982"},
        {SCARD_UNPOWER_CARD, "6982"},
    };
    Fake.SetActiveProtocol(SCARD_PROTOCOL_T1);
    ASSERT_EQ(Reader0.Connect(scard::SHARE_SHARED), 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Initialization);
        ASSERT_EQ(ReadCid(Reader0), cid);
        Fake.ClearLog();
        DWORD active = 0;
        ASSERT_EQ(reconnect(Reader0.CardHandle, SCARD_SHARE_SHARED, SCARD_PROTOCOL_T1,
                            c.Initialization, &active),
                  SCARD_S_SUCCESS);
        EXPECT_EQ(active, DWORD{SCARD_PROTOCOL_T1});
        EXPECT_EQ(Fake.Log(), Strings{"reconnect:Reader 0"});
        EXPECT_EQ(ReadCid(Reader0, false), c.AfterReconnection);
    }
    DWORD active = 0;
    EXPECT_EQ(reconnect(Reader0.CardHandle + 100, SCARD_SHARE_SHARED, SCARD_PROTOCOL_T1,
                        SCARD_RESET_CARD, &active),
              SCARD_E_INVALID_HANDLE);
    Fake.PullCard();
    EXPECT_EQ(reconnect(Reader0.CardHandle, SCARD_SHARE_SHARED, SCARD_PROTOCOL_T1, SCARD_RESET_CARD,
                        &active),
              SCARD_W_REMOVED_CARD);
}

// A transmission to a reader that hangs waits without holding the library:
// status queries, connections and the controls go on, and the transmission
// ends when the card leaves, or is answered when the hang ends.
TEST_F(PlayedCards, AHungTransmissionEndsWhenTheCardLeavesOrTheHangEnds) {
    const struct {
        bool Pull;
        std::string Answer;
    } cases[] = {
        {true, "80100069"},
        {false, CardFileRecord("somchai").CID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Pull ? "pulled" : "hang ended");
        Insert(kReader0, "somchai");
        ASSERT_EQ(Reader0.Connect(scard::SHARE_SHARED), 0u);
        Fake.HangTransmits(true);
        const int before = Fake.TransmitCount();
        std::string answer;
        std::thread hung([&] { answer = ReadCid(Reader0); });
        while (Fake.TransmitCount() == before) {
            std::this_thread::yield();
        }
        EXPECT_EQ(EventState(kReader0), DWORD{SCARD_STATE_PRESENT | SCARD_STATE_INUSE});
        EXPECT_EQ(Reader1.Connect(scard::SHARE_DIRECT), 0u);
        EXPECT_EQ(Reader1.Disconnect(scard::LEAVE_CARD), 0u);
        if (c.Pull) {
            Fake.PullCardFrom(kReader0);
        } else {
            Fake.HangTransmits(false);
        }
        hung.join();
        EXPECT_EQ(answer, c.Answer);
        Fake.HangTransmits(false);
        EXPECT_EQ(Reader0.Disconnect(scard::LEAVE_CARD), 0u);
    }
}
