/*
 * Checks the fill-form templates at two levels: the text functions that split, join and recognise
 * items, and the store that keeps each template as one semicolon-separated value in the INI file.
 * Saving goes from a list through the joined text to the file, and loading returns that text,
 * which the caller splits again.
 */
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
    TempFolder Folder;
    std::filesystem::path Ini = Folder.Path() / "koraven.INI";
};

TEST_F(TemplateStore, SavedItemsAreStoredWithSemicolonsAndReadBackTheSame) {
    ASSERT_FALSE(saveTemplate(Ini, 1, {"CID", "[TAB]"}));
    // The final semicolon ends the last item and does not start a new one, so splitting gives two
    // items, not three.
    EXPECT_EQ(ReadIniFile(Ini).Value.Find("TEMPLATE", "TEMPLATE1"), "CID;[TAB];");
    const Loaded<std::string> stored = LoadFillFormTemplate(Ini, 1);
    EXPECT_FALSE(stored.Error);
    EXPECT_EQ(splitTemplate(stored.Value), (Items{"CID", "[TAB]"}));
}

TEST_F(TemplateStore, AnEmptyListStoresTheEmptyTextAndOtherKeysStay) {
    WriteBytes(Ini, "[CONFIG]\nTEMPLATE=3\n[TEMPLATE]\nTEMPLATE2=TNAME;\nTEMPLATE3=CID;\n");
    ASSERT_FALSE(saveTemplate(Ini, 3, {}));
    // The key stays with an empty value instead of being removed, and CONFIG still selects
    // template 3.
    EXPECT_EQ(ReadBytes(Ini), "[CONFIG]\nTEMPLATE=3\n[TEMPLATE]\nTEMPLATE2=TNAME;\nTEMPLATE3=\n");
    EXPECT_EQ(LoadFillFormTemplate(Ini, 3).Value, "");
}

TEST_F(TemplateStore, IsOKTemplateAsksOnlyForText) {
    WriteBytes(Ini, "[TEMPLATE]\nTEMPLATE1=[ENTER];NAME;\nTEMPLATE2=\n");
    EXPECT_TRUE(isOKTemplate(Ini, 1)) << "items that match nothing still count";
    EXPECT_FALSE(isOKTemplate(Ini, 2)) << "empty";
    EXPECT_FALSE(isOKTemplate(Ini, 3)) << "missing";
    EXPECT_FALSE(isOKTemplate(Ini, 0)) << "no template selected";
    EXPECT_FALSE(isOKTemplate(Folder.Path() / "none.INI", 1)) << "no file";
}

TEST_F(TemplateStore, AFileThatCannotBeReadIsReported) {
    std::filesystem::create_directory(Ini);
    const Loaded<std::string> stored = LoadFillFormTemplate(Ini, 1);
    ASSERT_TRUE(stored.Error);
    EXPECT_EQ(stored.Value, "");
    EXPECT_TRUE(saveTemplate(Ini, 1, {"CID"}));
}

TEST(SplitTemplate, CutsAtSemicolonsTrimsAndRaisesCase) {
    // Empty items in the middle are kept and one after the last semicolon is not: `CID;;TNAME;`
    // gives three items, `;` gives one empty item and an empty text gives none.
    const struct {
        const char* Stored;
        Items Expected;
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
        EXPECT_EQ(splitTemplate(c.Stored), c.Expected) << c.Stored;
    }
}

TEST(JoinTemplate, EachItemIsFollowedByASemicolon) {
    EXPECT_EQ(JoinTemplate({"CID", "", "[CRLF]"}), "CID;;[CRLF];");
    EXPECT_EQ(JoinTemplate({}), "");
}

TEST(RecogniseTemplateItem, KnowsThe38KeysAndSixTokensAndNothingElse) {
    for (std::string_view key : kFieldKeys) {
        EXPECT_EQ(RecogniseTemplateItem(key), TemplateItemKind::FieldKey) << key;
    }
    for (std::string_view token : kKeyTokens) {
        EXPECT_EQ(RecogniseTemplateItem(token), TemplateItemKind::KeyToken) << token;
    }
    // The match is exact: lower case, a missing bracket or a trailing blank is enough to fail.
    for (const char* unknown : {"[ENTER]", "NAME", "cid", "TAB", "[TAB", "PHOTO "}) {
        EXPECT_EQ(RecogniseTemplateItem(unknown), TemplateItemKind::Unknown) << unknown;
    }
    EXPECT_EQ(RecogniseTemplateItem(""), TemplateItemKind::Empty);
    // Normalising first trims the blanks and raises the case, giving [RIGHT], which is a known
    // token.
    EXPECT_EQ(RecogniseTemplateItem(NormaliseTemplateItem(" [right] ")),
              TemplateItemKind::KeyToken);
}

} // namespace
