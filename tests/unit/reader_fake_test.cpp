// Answers and protocols that a real card cannot be made to give on demand,
// played by the stand-in PC/SC library.

#include "pcsc/reader.h"
#include "tests/support/fake_pcsc_control.h"

#include <gtest/gtest.h>

namespace {

// Members are built in the order they are declared: Raw needs the path from Fake, and Reader needs
// Raw, so this order must stay.
class ReaderWithFakeLibrary : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Raw.Load()); }

    FakePcscControl Fake;
    TPCSCRaw Raw{Fake.Path()};
    TPCSCReader Reader{"Fake Reader 0", Raw};
};

} // namespace

TEST_F(ReaderWithFakeLibrary, TransmitSplitsOffTheStatusWord) {
    ASSERT_EQ(Reader.Connect(scard::SHARE_SHARED), 0u);
    // The library's result is the code the reader returns.
    const struct {
        const char* Answer;
        std::uint32_t Code;
        const char* Response;
        std::uint16_t StatusWord;
    } cases[] = {
        {"", 0, "", 0},
        {"90", 0, "", 0},
        {"90 00", 0, "", 0x9000},
        {"61 0D", 0, "", 0x610D},
        {"33 34 30 90 00", 0, "33 34 30", 0x9000},
        {"33 34 30 90 00", 0x80100069, "", 0},
    };
    for (const auto& c : cases) {
        Fake.SetTransmitAnswer(c.Answer, static_cast<long>(c.Code));
        Bytes response{0xEE};
        std::uint16_t statusWord = 0xEEEE;
        EXPECT_EQ(Reader.Transmit({0x00, 0xA4}, response, statusWord), c.Code) << c.Answer;
        EXPECT_EQ(BytesToHex(response), c.Response) << c.Answer;
        EXPECT_EQ(statusWord, c.StatusWord) << c.Answer;
    }
}

TEST_F(ReaderWithFakeLibrary, ConnectMapsTheActiveProtocol) {
    // An active protocol of 0 is raw on a direct connection, while the unmapped value 4 on a
    // shared one gives cpNone. A direct connection can still have T=0 if the library reports it.
    const struct {
        unsigned long Active;
        std::uint32_t ShareMode;
        TCardProtocol Protocol;
    } cases[] = {
        {1, scard::SHARE_SHARED, cpT0},        {2, scard::SHARE_SHARED, cpT1},
        {0x10000, scard::SHARE_SHARED, cpRaw}, {4, scard::SHARE_SHARED, cpNone},
        {0, scard::SHARE_DIRECT, cpRaw},       {1, scard::SHARE_DIRECT, cpT0},
    };
    // Each round disconnects, so the next one starts from cpNone and cannot pass on the protocol
    // of the round before.
    for (const auto& c : cases) {
        Fake.SetActiveProtocol(c.Active);
        ASSERT_EQ(Reader.Connect(c.ShareMode), 0u);
        EXPECT_EQ(Reader.Protocol, c.Protocol) << c.Active;
        EXPECT_EQ(Reader.DirectConnection, c.ShareMode == scard::SHARE_DIRECT);
        EXPECT_EQ(Reader.Disconnect(scard::LEAVE_CARD), 0u);
        EXPECT_EQ(Reader.Protocol, cpNone);
        EXPECT_FALSE(Reader.IsConnected());
    }
}

// The answer 90 00 is ready, so only a check made before the library is called can explain the
// error, the cleared status word and the count of 0.
TEST_F(ReaderWithFakeLibrary, TransmitWithoutT0OrT1NeverReachesTheCard) {
    Fake.SetActiveProtocol(4);
    ASSERT_EQ(Reader.Connect(scard::SHARE_SHARED), 0u);
    ASSERT_EQ(Reader.Protocol, cpNone);
    Fake.SetTransmitAnswer("90 00");
    Bytes response;
    std::uint16_t statusWord = 1;
    EXPECT_EQ(Reader.Transmit({0x00}, response, statusWord), 0x80100004u);
    EXPECT_TRUE(response.empty());
    EXPECT_EQ(statusWord, 0);
    EXPECT_EQ(Fake.TransmitCount(), 0);
}

// ReadAttributes runs here without a connection made first, and must leave none open behind it.
TEST_F(ReaderWithFakeLibrary, AReaderWithoutAttributesKeepsItsOwnName) {
    Reader.ReadAttributes();
    EXPECT_EQ(Reader.FriendlyName, "Fake Reader 0");
    EXPECT_EQ(Reader.VendorName, "");
    EXPECT_EQ(Reader.SerialNumber, "");
    EXPECT_EQ(Reader.VersionMajor, 0);
    EXPECT_FALSE(Reader.IsConnected());
}

TEST(ReaderStateFromFlags, DerivesTheStateFromTheEventFlags) {
    // The order of the checks matters when flags come together. 0x08 wins over a present card;
    // 0x80 (exclusive) wins over 0x100 (in use), and 0x100 over 0x200 (mute), so a silent card
    // that another program holds is shared, not bad. With no flags at all, the length of the ATR
    // decides: 0 gives rsBadCard, 5 gives rsUnknown.
    const struct {
        TReaderState Current;
        std::uint32_t Flags;
        std::size_t AtrLength;
        TReaderState Expected;
    } cases[] = {
        {rsAvailable, 0x08, 0, rsAvailable}, // UNAVAILABLE keeps the state
        {rsNoCard, 0x08 | 0x20, 11, rsNoCard},  {rsNoCard, 0x20 | 0x80, 11, rsExclusive},
        {rsNoCard, 0x20 | 0x100, 11, rsShared}, {rsNoCard, 0x20 | 0x80 | 0x100, 11, rsExclusive},
        {rsNoCard, 0x20 | 0x200, 0, rsBadCard}, {rsNoCard, 0x20 | 0x100 | 0x200, 0, rsShared},
        {rsNoCard, 0x20, 11, rsAvailable},      {rsAvailable, 0x10, 0, rsNoCard},
        {rsAvailable, 0x00, 0, rsBadCard},      {rsAvailable, 0x00, 5, rsUnknown},
        {rsNoCard, 0x20, 0, rsNoCard}, // present, its ATR not yet known: not yet arrived
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReaderStateFromFlags(c.Current, c.Flags, c.AtrLength), c.Expected)
            << std::hex << c.Flags;
    }
}
