/*
 * Checks the rules for reading single values, the parser that finds them and the writer that
 * stores new ones. Text goes in and text comes out, with no file involved. The writer's results
 * are compared as exact text or given back to the parser, because both must agree on which line
 * holds a key. Changes to how one of them splits lines or matches names therefore have to be made
 * in the other as well.
 */
#include "settings/settings_ini_edit.h"
#include "settings/settings_ini_values.h"

#include <gtest/gtest.h>

namespace {

TEST(IniReadingRules, BooleanIsTrueWhenTheFirstCharacterIsOne) {
    const struct {
        // Missing and empty both give the fallback; any other text is decided by its first
        // character. So "yes" is false even when the fallback is true, and " 1" is false because
        // it starts with a space.
        std::optional<std::string> Stored;
        bool Fallback;
        bool Expected;
    } cases[] = {
        {std::nullopt, true, true}, {"", true, true},     {"1", false, true},
        {"1abc", false, true},      {"yes", true, false}, {"0", true, false},
        {"true", true, false},      {" 1", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IniBool(c.Stored, c.Fallback), c.Expected) << c.Stored.value_or("(missing)");
    }
}

TEST(IniReadingRules, IntegerFallsBackUnlessAWholeDecimalNumber) {
    const struct {
        // The whole text must be a number that fits an int. "5x" gives the fallback 7 and not 5,
        // so the digits before a stray character are not used.
        std::optional<std::string> Stored;
        int Expected;
    } cases[] = {
        {std::nullopt, 7},  {"", 7},
        {"5", 5},           {"-1", -1},
        {"+3", 3},          {"abc", 7},
        {"5x", 7},          {"1.5", 7},
        {"99999999999", 7}, {"+-1", 7},
        {"+", 7},           {"-", 7},
        {"0x10", 7},        {"2147483647", 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IniInt(c.Stored, 7), c.Expected) << c.Stored.value_or("(missing)");
    }
}

TEST(IniValuesParse, ReadsAnotherEditorsFileWithBomCrLfAndComments) {
    const IniValues ini = IniValues::Parse("\xEF\xBB\xBF; made elsewhere\r\n\r\n"
                                           "[main]\r\n"
                                           "# about the run mode\r\n"
                                           "autorun = 5 \r\n"
                                           "[CONFIG]\r\n"
                                           "CUST1TXT=แผนกบัญชี\r\n"
                                           "REMARK=\"quoted\"\r\n"
                                           "PATH=/first\r\n"
                                           "PATH=/second\r\n"
                                           "[TEMPLATE]\r\n"
                                           "TEMPLATE1=CID;[TAB];TNAME;\r\n");
    // Section and key are found whatever their case, and the spaces around the value are gone.
    EXPECT_EQ(ini.Find("MAIN", "AUTORUN"), "5");
    EXPECT_EQ(ini.Find("Config", "cust1txt"), "แผนกบัญชี");
    // Quotes are part of the value, and of a key written twice the last one counts.
    EXPECT_EQ(ini.Find("CONFIG", "REMARK"), "\"quoted\"");
    EXPECT_EQ(ini.Find("CONFIG", "PATH"), "/second");
    EXPECT_EQ(ini.Find("TEMPLATE", "TEMPLATE1"), "CID;[TAB];TNAME;");
    EXPECT_EQ(ini.Find("MAIN", "PICTURE"), std::nullopt);
    EXPECT_EQ(ini.Find("OTHER", "AUTORUN"), std::nullopt);
}

TEST(IniEdit, ReplacesOnlyTheLinesOfTheKeysStored) {
    const std::string before = "; settings of the counter PC\n"
                               "\n"
                               "[MAIN]\n"
                               "; 1 = automatic\n"
                               "autorun = 5\n"
                               "OTHER=kept\n"
                               "\n"
                               "[CONFIG]\n"
                               "PATH=/data\n"
                               "; last words\n";
    // A replaced line stays in its place but takes the spelling of the entry, so "autorun = 5"
    // becomes "AUTORUN=1". A new key goes after the last key of its section, before the closing
    // comment, and a new section goes to the end after a blank line.
    const std::string after = StoreIniEntries(
        before, {{"MAIN", "AUTORUN", "1"}, {"CONFIG", "REMARK", "ใหม่"}, {"NEW", "KEY", "v"}});
    EXPECT_EQ(after, "; settings of the counter PC\n"
                     "\n"
                     "[MAIN]\n"
                     "; 1 = automatic\n"
                     "AUTORUN=1\n"
                     "OTHER=kept\n"
                     "\n"
                     "[CONFIG]\n"
                     "PATH=/data\n"
                     "REMARK=ใหม่\n"
                     "; last words\n"
                     "\n"
                     "[NEW]\n"
                     "KEY=v\n");
}

TEST(IniEdit, StartsAnEmptyFileWithSectionsInTheOrderOfTheEntries) {
    // The blank line stands between sections only, not before the first one.
    EXPECT_EQ(
        StoreIniEntries(
            "", {{"MAIN", "AUTORUN", "0"}, {"MAIN", "AUTOSAVE", "1"}, {"CONFIG", "YEARSOLD", "0"}}),
        "[MAIN]\nAUTORUN=0\nAUTOSAVE=1\n\n[CONFIG]\nYEARSOLD=0\n");
}

TEST(IniEdit, KeepsCrLfDropsTheBomAndFinishesAnOpenLastLine) {
    // The new line takes its ending from the file. The last line is closed first, or PICTURE would
    // be joined to the value of AUTORUN.
    EXPECT_EQ(StoreIniEntries("\xEF\xBB\xBF[MAIN]\r\nAUTORUN=0", {{"MAIN", "PICTURE", "1"}}),
              "[MAIN]\r\nAUTORUN=0\r\nPICTURE=1\r\n");
}

TEST(IniEdit, ALineBreakInAValueCannotAddKeys) {
    const std::string text =
        StoreIniEntries("", {{"CONFIG", "CUST1TXT", "a\r\n[TEMPLATE]\nTEMPLATE1=CID;"}});
    const IniValues ini = IniValues::Parse(text);
    // Each CR and each LF becomes one space, which is why two spaces follow the a and only one
    // comes before TEMPLATE1.
    EXPECT_EQ(ini.Find("CONFIG", "CUST1TXT"), "a  [TEMPLATE] TEMPLATE1=CID;");
    EXPECT_EQ(ini.Find("TEMPLATE", "TEMPLATE1"), std::nullopt);
}

TEST(IniEdit, AKeyWrittenTwiceReadsAsTheNewValue) {
    const std::string text = StoreIniEntries("[CONFIG]\nPATH=/a\n[MAIN]\n[config]\nPATH=/b\n",
                                             {{"CONFIG", "PATH", "/c"}});
    // Both lines are changed, although the second section is spelled differently. With only the
    // first changed, the reader would still take /b from the last one.
    EXPECT_EQ(text, "[CONFIG]\nPATH=/c\n[MAIN]\n[config]\nPATH=/c\n");
    EXPECT_EQ(IniValues::Parse(text).Find("CONFIG", "PATH"), "/c");
}

// The writer replaces the lines that the reader takes the keys from, and
// leaves every other key as the reader found it.
TEST(IniEdit, TheWriterSeesTheLinesTheReaderSees) {
    using namespace std::string_literals;
    // Text is the file, Stored the entry written to it, and Kept another key that must read the
    // same before and after. The texts with a zero byte need the s suffix, since a plain literal
    // would be cut off at that byte.
    const struct {
        std::string Text;
        IniEntry Stored;
        IniEntry Kept;
    } cases[] = {
        {"[CONFIG]\nREMARK=a\0b\n[SERVICE]\nENABLED=1\n"s,
         {"CONFIG", "REMARK", "c"},
         {"SERVICE", "ENABLED", "1"}},
        {"[MAIN]\rAUTORUN=5\r[SERVICE]\rENABLED=1\r",
         {"MAIN", "AUTORUN", "1"},
         {"SERVICE", "ENABLED", "1"}},
        {"[MAIN]\nX=1\n[CONFIG]\nSPLITTER=1\n\0SPLITTER=2\n"s,
         {"CONFIG", "SPLITTER", "3"},
         {"MAIN", "X", "1"}},
        {"[CONFIG]\nCIDSTYLE=1\n[CONFIG\nSPLITTER=2\n",
         {"CONFIG", "SPLITTER", "3"},
         {"CONFIG", "CIDSTYLE", "1"}},
        {"[CONFIG]\nCIDSTYLE=1\n[\r\n\r\n[TEMPLATE]\nTEMPLATE1=CID;\n",
         {"TEMPLATE", "TEMPLATE1", "X;"},
         {"CONFIG", "CIDSTYLE", "1"}},
    };
    for (const auto& c : cases) {
        // Checked before storing as well, so that a key the reader never found cannot pass as
        // kept.
        EXPECT_EQ(IniValues::Parse(c.Text).Find(c.Kept.Section, c.Kept.Key), c.Kept.Value)
            << c.Text;
        const IniValues after = IniValues::Parse(StoreIniEntries(c.Text, {c.Stored}));
        EXPECT_EQ(after.Find(c.Stored.Section, c.Stored.Key), c.Stored.Value) << c.Text;
        EXPECT_EQ(after.Find(c.Kept.Section, c.Kept.Key), c.Kept.Value) << c.Text;
    }
    // The reader takes a zero byte inside a value as a space and goes on to the end of the line.
    EXPECT_EQ(IniValues::Parse("[CONFIG]\nREMARK=a\0b\n"s).Find("CONFIG", "REMARK"), "a b");
}

} // namespace
