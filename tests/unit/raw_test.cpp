#include "pcsc/raw.h"
#include "tests/support/fake_pcsc_control.h"

#include <gtest/gtest.h>

TEST(TPCSCRaw, WithoutALibraryEveryWrapperAnswersUnsupportedFeature) {
    TPCSCRaw raw("/nonexistent/libpcsclite.so.1");
    EXPECT_FALSE(raw.Load());
    EXPECT_FALSE(raw.Loaded);
    EXPECT_EQ(raw.LibraryHandle, nullptr);

    SCARDCONTEXT context = 0;
    SCARDHANDLE card = 0;
    DWORD number = 0;
    scard::ReaderState state{};
    unsigned char buffer[4] = {};
    const std::uint32_t unsupported = 0x80100022;
    EXPECT_EQ(raw.EstablishContext(2, nullptr, nullptr, &context), unsupported);
    EXPECT_EQ(raw.ReleaseContext(context), unsupported);
    EXPECT_EQ(raw.Cancel(context), unsupported);
    EXPECT_EQ(raw.ListReaders(context, nullptr, nullptr, &number), unsupported);
    EXPECT_EQ(raw.GetStatusChange(context, 0, &state, 1), unsupported);
    EXPECT_EQ(raw.Connect(context, "r", 2, 3, &card, &number), unsupported);
    EXPECT_EQ(raw.Disconnect(card, 0), unsupported);
    EXPECT_EQ(raw.Transmit(card, nullptr, buffer, 4, nullptr, buffer, &number), unsupported);
    EXPECT_EQ(raw.Control(card, 0, nullptr, 0, buffer, 4, &number), unsupported);
    EXPECT_EQ(raw.GetAttrib(card, 0, buffer, &number), unsupported);
    EXPECT_FALSE(raw.Unload());
}

// A library that opens but lacks a required entry point is given up entirely: the handle is null
// again, and even EstablishContext, which is not the one left out, is refused.
TEST(TPCSCRaw, RejectsALibraryWithoutARequiredEntryPoint) {
    TPCSCRaw raw(FakePcscPath("fake_pcsc_no_reconnect"));
    EXPECT_FALSE(raw.Load());
    EXPECT_FALSE(raw.Loaded);
    EXPECT_EQ(raw.LibraryHandle, nullptr);
    SCARDCONTEXT context = 0;
    EXPECT_EQ(raw.EstablishContext(2, nullptr, nullptr, &context), 0x80100022u);
}

TEST(TPCSCRaw, AcceptsALibraryWithoutStatusChangeWhoseQueriesThenFail) {
    TPCSCRaw raw(FakePcscPath("fake_pcsc_no_status_change"));
    ASSERT_TRUE(raw.Load());
    EXPECT_TRUE(raw.Loaded);
    EXPECT_NE(raw.LibraryHandle, nullptr);
    SCARDCONTEXT context = 0;
    EXPECT_EQ(raw.EstablishContext(2, nullptr, nullptr, &context), 0u);
    scard::ReaderState state{};
    EXPECT_EQ(raw.GetStatusChange(context, 0, &state, 1), 0x80100022u);
}

// The first Unload clears the handle and the flag, so the second finds nothing to release, and
// later calls are refused as if no library had ever been loaded.
TEST(TPCSCRaw, UnloadsOnceOnly) {
    TPCSCRaw raw(FakePcscPath("fake_pcsc_full"));
    ASSERT_TRUE(raw.Load());
    EXPECT_TRUE(raw.Unload());
    EXPECT_FALSE(raw.Loaded);
    EXPECT_EQ(raw.LibraryHandle, nullptr);
    EXPECT_FALSE(raw.Unload());
    SCARDCONTEXT context = 0;
    EXPECT_EQ(raw.EstablishContext(2, nullptr, nullptr, &context), 0x80100022u);
}

TEST(TPCSCRaw, ResolvesTheTwentyOneEntryPointsOfWhichTenAreRequired) {
    int required = 0;
    for (std::size_t i = 0; i < TPCSCRaw::epCount; ++i) {
        required += TPCSCRaw::IsRequired(static_cast<TPCSCRaw::Entry>(i)) ? 1 : 0;
    }
    EXPECT_EQ(TPCSCRaw::epCount, 21u);
    EXPECT_EQ(required, 10);
    // The text functions with the system's suffix: none on pcsc-lite, "W"
    // (UTF-16) on Windows.
    const std::string suffix = platform::kPcscTextSuffix;
    EXPECT_EQ(TPCSCRaw::ExportName(TPCSCRaw::epConnect), "SCardConnect" + suffix);
    EXPECT_EQ(TPCSCRaw::ExportName(TPCSCRaw::epListReaders), "SCardListReaders" + suffix);
    EXPECT_EQ(TPCSCRaw::ExportName(TPCSCRaw::epSetAttrib), "SCardSetAttrib");
}

TEST(TPCSCRaw, LoadsTheSystemLibraryByDefault) {
    TPCSCRaw raw;
    EXPECT_TRUE(raw.Load());
}

TEST(ListReaderNamesOnce, AsksTheLengthAgainWhenAReaderCameBetweenTheTwoCalls) {
    FakePcscControl fake;
    fake.SetReaders({"Reader 0"});
    TPCSCRaw raw(fake.Path());
    ASSERT_TRUE(raw.Load());
    SCARDCONTEXT context = 0;
    ASSERT_EQ(raw.EstablishContext(scard::SCOPE_SYSTEM, nullptr, nullptr, &context), 0u);
    fake.PlugInAfterSizing("Reader 1 with a longer name");
    fake.ClearLog();
    std::vector<std::string> names{"stale"};
    EXPECT_EQ(ListReaderNamesOnce(raw, context, names), scard::S_SUCCESS);
    EXPECT_EQ(names, (std::vector<std::string>{"Reader 0", "Reader 1 with a longer name"}));
    EXPECT_EQ(fake.Log().size(), 4u) << "the length and the names, twice";

    fake.SetReaders({});
    EXPECT_EQ(ListReaderNamesOnce(raw, context, names), scard::E_NO_READERS_AVAILABLE);
    EXPECT_TRUE(names.empty());
}

// The function number sits two bits up in the code: 2049 * 4 = 0x2004, added to the base
// 0x00310000, gives 0x00312004.
TEST(CtlCode, IsTheStandardSmartCardControlCode) {
    EXPECT_EQ(CtlCode(2049), 0x00312004u);
    EXPECT_EQ(CtlCode(0), 0x00310000u);
}

TEST(MultiStringToList, SplitsAtNulsAndChecksTheEnding) {
    using List = std::vector<std::string>;
    // The lengths are given explicitly because a string built from a plain literal would stop at
    // the first NUL. Names must be closed by two NULs; a single NUL is enough only when the list
    // is empty. Extra NULs between names yield no empty names.
    const struct {
        std::string Buffer;
        bool Ok;
        List Names;
    } cases[] = {
        {std::string("Reader A\0Reader B\0\0", 19), true, {"Reader A", "Reader B"}},
        {std::string("Reader A\0Reader B\0", 18), false, {}},
        {std::string("Reader A\0\0\0Reader B\0\0", 21), true, {"Reader A", "Reader B"}},
        {std::string("Reader A\0Reader B", 17), false, {}},
        {std::string("Reader A\0B\0", 10), false, {}},
        {std::string("\0", 1), true, {}},
        {std::string("x", 1), false, {}},
        {std::string("\0\0", 2), true, {}},
    };
    // The list starts with an old entry to show that it is replaced in each case, and that a badly
    // ended buffer leaves it empty rather than partly filled.
    for (const auto& c : cases) {
        List list{"stale"};
        EXPECT_EQ(MultiStringToList(c.Buffer.data(), c.Buffer.size(), list), c.Ok)
            << testing::PrintToString(c.Buffer);
        EXPECT_EQ(list, c.Names) << testing::PrintToString(c.Buffer);
    }
    // A null buffer counts as an empty list whatever its length, and so does a length of zero
    // whatever the buffer holds.
    List list{"stale"};
    EXPECT_TRUE(MultiStringToList(nullptr, 5, list));
    EXPECT_TRUE(list.empty());
    list = {"stale"};
    EXPECT_TRUE(MultiStringToList("abc", 0, list));
    EXPECT_TRUE(list.empty());
}
