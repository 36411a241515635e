#include "card/field_text.h"
#include "settings/settings_ini_file.h"
#include "settings/template_items.h"
#include "settings/template_store.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

using Items = std::vector<std::string>;

class TemplateStore : public ::testing::Test {
protected:
    TempFolder folder;
    std::filesystem::path ini = folder.path() / "koraven.INI";
};

TEST_F(TemplateStore, SavedItemsAreStoredWithSemicolonsAndReadBackTheSame) {
    ASSERT_FALSE(saveTemplate(ini, 1, {"CID", "[TAB]"}));
    EXPECT_EQ(readIniFile(ini).value.find("TEMPLATE", "TEMPLATE1"), "CID;[TAB];");
    const Loaded<std::string> stored = loadFillFormTemplate(ini, 1);
    EXPECT_FALSE(stored.error);
    EXPECT_EQ(splitTemplate(stored.value), (Items{"CID", "[TAB]"}));
}

TEST_F(TemplateStore, AnEmptyListStoresTheEmptyTextAndOtherKeysStay) {
    WriteBytes(ini, "[CONFIG]\nTEMPLATE=3\n[TEMPLATE]\nTEMPLATE2=TNAME;\nTEMPLATE3=CID;\n");
    ASSERT_FALSE(saveTemplate(ini, 3, {}));
    EXPECT_EQ(ReadBytes(ini), "[CONFIG]\nTEMPLATE=3\n[TEMPLATE]\nTEMPLATE2=TNAME;\nTEMPLATE3=\n");
    EXPECT_EQ(loadFillFormTemplate(ini, 3).value, "");
}

TEST_F(TemplateStore, IsOKTemplateAsksOnlyForText) {
    WriteBytes(ini, "[TEMPLATE]\nTEMPLATE1=[ENTER];NAME;\nTEMPLATE2=\n");
    EXPECT_TRUE(isOKTemplate(ini, 1)) << "items that match nothing still count";
    EXPECT_FALSE(isOKTemplate(ini, 2)) << "empty";
    EXPECT_FALSE(isOKTemplate(ini, 3)) << "missing";
    EXPECT_FALSE(isOKTemplate(ini, 0)) << "no template selected";
    EXPECT_FALSE(isOKTemplate(folder.path() / "none.INI", 1)) << "no file";
}

TEST_F(TemplateStore, AFileThatCannotBeReadIsReported) {
    std::filesystem::create_directory(ini);
    const Loaded<std::string> stored = loadFillFormTemplate(ini, 1);
    ASSERT_TRUE(stored.error);
    EXPECT_EQ(stored.value, "");
    EXPECT_TRUE(saveTemplate(ini, 1, {"CID"}));
}

TEST(SplitTemplate, CutsAtSemicolonsTrimsAndRaisesCase) {
    const struct {
        const char* stored;
        Items items;
    } cases[] = {
        {"cid ; [tab]", {"CID", "[TAB]"}},
        {"CID;[TAB];TNAME", {"CID", "[TAB]", "TNAME"}},
        {"CID;;TNAME;", {"CID", "", "TNAME"}},
        {";", {""}},
        {"", {}},
        {"  tname  ", {"TNAME"}},
        {"ชื่อ;", {"ชื่อ"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitTemplate(c.stored), c.items) << c.stored;
    }
}

TEST(JoinTemplate, EachItemIsFollowedByASemicolon) {
    EXPECT_EQ(joinTemplate({"CID", "", "[CRLF]"}), "CID;;[CRLF];");
    EXPECT_EQ(joinTemplate({}), "");
}

TEST(RecogniseTemplateItem, KnowsThe38KeysAndSixTokensAndNothingElse) {
    for (std::string_view key : kFieldKeys) {
        EXPECT_EQ(recogniseTemplateItem(key), TemplateItemKind::FieldKey) << key;
    }
    for (std::string_view token : kKeyTokens) {
        EXPECT_EQ(recogniseTemplateItem(token), TemplateItemKind::KeyToken) << token;
    }
    for (const char* unknown : {"[ENTER]", "NAME", "cid", "TAB", "[TAB", "PHOTO "}) {
        EXPECT_EQ(recogniseTemplateItem(unknown), TemplateItemKind::Unknown) << unknown;
    }
    EXPECT_EQ(recogniseTemplateItem(""), TemplateItemKind::Empty);
    EXPECT_EQ(recogniseTemplateItem(normaliseTemplateItem(" [right] ")),
              TemplateItemKind::KeyToken);
}

} // namespace
