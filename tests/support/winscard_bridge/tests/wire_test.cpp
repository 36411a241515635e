#include "tests/support/winscard_bridge/wire.h"

#include <gtest/gtest.h>

TEST(WinscardBridgeWire, AMessageReadsBackAsWritten) {
    wire::Writer writer;
    writer.U32(0x80100002).U64(0x1122334455667788).Text("Virtual PCD 00 00").Blob({0x3B, 0x67});
    const wire::Bytes framed = writer.Framed();
    wire::Reader length(framed);
    EXPECT_EQ(length.U32(), writer.Data.size());

    wire::Reader reader(writer.Data);
    EXPECT_EQ(reader.U32(), 0x80100002u);
    EXPECT_EQ(reader.U64(), 0x1122334455667788u);
    EXPECT_EQ(reader.Text(), "Virtual PCD 00 00");
    EXPECT_EQ(reader.Blob(), (wire::Bytes{0x3B, 0x67}));
    EXPECT_TRUE(reader.Good());
}

TEST(WinscardBridgeWire, AMessageCutShortIsRefused) {
    wire::Writer writer;
    writer.Text("Virtual PCD 00 00");
    wire::Bytes cut(writer.Data.begin(), writer.Data.end() - 1);
    wire::Reader reader(cut);
    EXPECT_EQ(reader.Text(), "");
    EXPECT_FALSE(reader.Good());
    EXPECT_EQ(reader.U32(), 0u);
}

TEST(WinscardBridgeWire, MultiStringsSplitIntoTheirNames) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(wire::SplitNames(std::string("a\0b c\0\0", 7)), (Names{"a", "b c"}));
    EXPECT_EQ(wire::SplitNames(std::string("one\0", 4)), (Names{"one"}));
    EXPECT_EQ(wire::SplitNames("no end"), (Names{"no end"}));
    EXPECT_EQ(wire::SplitNames(std::string("\0", 1)), Names{});
}
