/*
 * Checks how the settings INI file is read into and written from the settings structures, and how
 * the data folder is resolved, with real files in temporary folders. Most tests put exact bytes on
 * disk, read them into typed settings, and often write them back. Results of a write are then
 * looked up as raw text or compared byte for byte, so the typed reader does not hide what was
 * stored. Writers return an outcome that is true on failure, which is why success is asserted with
 * ASSERT_FALSE; readers return a value together with an optional error.
 */
#include "settings/settings.h"
#include "settings/settings_data_folder.h"
#include "settings/settings_ini_file.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "tests/support/unix_modes.h"

namespace {

// Each test gets a fresh fixture and so a folder of its own. The INI file is only named here, not
// created: a test that needs one writes it first, and the others start without a file.
class SettingsFile : public ::testing::Test {
protected:
    TempFolder Folder;
    // Members are initialised in the order they are declared, so Folder has to stay above Ini,
    // whose path is built from it.
    std::filesystem::path Ini = Folder.Path() / "koraven.INI";
    const std::string Documents = "/home/user/Documents";
};

// A missing file is not an error: the value comes back filled with defaults. PATH takes the
// documents folder passed in by the caller, and YEARSTYLE is the one option checked here that is
// on by default, so a plain zeroed structure would not do.
TEST_F(SettingsFile, WithoutAFileEveryKeyHasItsDefault) {
    const Loaded<MainSettings> main = ReadMainSettings(Ini, Documents);
    EXPECT_FALSE(main.Error);
    EXPECT_EQ(main.Value.AUTORUN, 0);
    EXPECT_FALSE(main.Value.AUTOSAVE);
    EXPECT_FALSE(main.Value.PICTURE);
    EXPECT_FALSE(main.Value.YEARSOLD);
    EXPECT_EQ(main.Value.CUST, (std::array<bool, 4>{}));
    EXPECT_EQ(main.Value.CUSTTXT, (std::array<std::string, 4>{}));
    EXPECT_EQ(main.Value.PATH, Documents);
    EXPECT_EQ(main.Value.REMARK, "");

    const Loaded<OptionsSettings> options = ReadOptionsSettings(Ini);
    EXPECT_FALSE(options.Error);
    EXPECT_EQ(options.Value.TEMPLATE, 0);
    EXPECT_FALSE(options.Value.AUTOFILL);
    EXPECT_EQ(options.Value.CIDSTYLE, 0);
    EXPECT_EQ(options.Value.DATESTYLE, 0);
    EXPECT_TRUE(options.Value.YEARSTYLE) << "the Thai calendar, shown and used";
    EXPECT_EQ(options.Value.LOGSTYLE, 0);
    EXPECT_EQ(options.Value.SPLITTER, 0);
    EXPECT_EQ(options.Value.SEXFORM, 0);
    EXPECT_EQ(options.Value.DATATYPE, 0);
    EXPECT_EQ(options.Value.FieldSeparator(), ",");

    const Loaded<ConfigSettings> config = ReadConfigSettings(Ini);
    EXPECT_FALSE(config.Error);
    EXPECT_EQ(config.Value.Options.TEMPLATE, 0);
    EXPECT_FALSE(config.Value.TemplateHasText);
    EXPECT_FALSE(std::filesystem::exists(Ini)) << "reading never creates the file";
}

// Any form of "on" must survive a read, but the file gets one spelling: 5 is read as non-zero and
// stored as 1. The lookup through ReadIniFile sees the stored text itself.
TEST_F(SettingsFile, AutorunFiveIsAutomaticAndWrittenBackAsOne) {
    WriteBytes(Ini, "[MAIN]\nAUTORUN=5\n");
    MainSettings main = ReadMainSettings(Ini, Documents).Value;
    EXPECT_NE(main.AUTORUN, 0);
    ASSERT_FALSE(WriteMainSettings(Ini, main));
    EXPECT_EQ(ReadIniFile(Ini).Value.Find("MAIN", "AUTORUN"), "1");
}

// "1abc" is on because it begins with 1, while "yes" is off because it begins with y; neither the
// rest of the value nor a word for yes counts.
TEST_F(SettingsFile, BooleansLookOnlyAtTheFirstCharacter) {
    WriteBytes(Ini, "[MAIN]\nAUTOSAVE=yes\nPICTURE=1abc\n");
    const MainSettings main = ReadMainSettings(Ini, Documents).Value;
    EXPECT_FALSE(main.AUTOSAVE);
    EXPECT_TRUE(main.PICTURE);
}

// A stored calendar means what it always meant to the outputs; a missing or
// empty one is the Thai calendar.
TEST_F(SettingsFile, YearStyleIsABooleanWhoseDefaultIsTheThaiCalendar) {
    const struct {
        const char* File;
        bool Thai;
    } cases[] = {
        {"", true},
        {"[CONFIG]\nYEARSTYLE=\n", true},
        {"[CONFIG]\nYEARSTYLE=1\n", true},
        {"[CONFIG]\nYEARSTYLE=0\n", false},
        {"[CONFIG]\nYEARSTYLE=12\n", true},
        {"[CONFIG]\nYEARSTYLE=x\n", false},
    };
    // WriteBytes replaces the whole file, so no case inherits the key written back by the one
    // before. The write also normalises: 12 begins with 1, is read as true and stored as "1"; x is
    // read as false and stored as "0". For the empty file, the write has to add both the section
    // and the key.
    for (const auto& c : cases) {
        WriteBytes(Ini, c.File);
        const OptionsSettings options = ReadConfigSettings(Ini).Value.Options;
        EXPECT_EQ(options.YEARSTYLE, c.Thai) << c.File;
        EXPECT_EQ(options.Styles().thaiCalendar, c.Thai) << c.File;
        ASSERT_FALSE(WriteOptionsSettings(Ini, options));
        EXPECT_EQ(ReadIniFile(Ini).Value.Find("CONFIG", "YEARSTYLE"), c.Thai ? "1" : "0") << c.File;
    }
}

// Apart from YEARSTYLE, the values differ from their defaults, so a key that was not read would
// show. TEMPLATE is both a key in CONFIG, holding a number, and a section holding the texts: the
// number 2 selects the key TEMPLATE2, whose "CID;" makes TemplateHasText true. Styles() passes on
// the values the outputs need, and SPLITTER 3 becomes a tab.
TEST_F(SettingsFile, InMemorySettingsFollowTheFile) {
    WriteBytes(Ini, "[CONFIG]\nCIDSTYLE=2\nDATESTYLE=5\nYEARSTYLE=1\nLOGSTYLE=1\nSPLITTER=3\n"
                    "SEXFORM=4\nDATATYPE=2\nAUTOFILL=1\nTEMPLATE=2\n"
                    "[TEMPLATE]\nTEMPLATE2=CID;\n");
    const ConfigSettings config = ReadConfigSettings(Ini).Value;
    EXPECT_EQ(config.Options.TEMPLATE, 2);
    EXPECT_TRUE(config.TemplateHasText);
    const OptionsSettings& memory = config.Options;
    EXPECT_EQ(memory.LOGSTYLE, 1);
    EXPECT_EQ(memory.SPLITTER, 3);
    EXPECT_EQ(memory.FieldSeparator(), "\t");
    EXPECT_TRUE(memory.AUTOFILL);
    const OutputStyles styles = memory.Styles();
    EXPECT_EQ(styles.CidStyle, 2);
    EXPECT_EQ(styles.DateStyle, 5);
    EXPECT_TRUE(styles.thaiCalendar);
    EXPECT_EQ(styles.SexForm, 4);
    EXPECT_EQ(styles.DataType, 2);
}

TEST_F(SettingsFile, SelectedTemplateWithoutTextLeavesFillFormOff) {
    // The three files cover a selected text whose key is missing, one whose key is empty, and a
    // selection of 0, which picks no template even though TEMPLATE1 has text.
    for (const char* file :
         {"[CONFIG]\nTEMPLATE=2\n", "[CONFIG]\nTEMPLATE=2\n[TEMPLATE]\nTEMPLATE2=\n",
          "[CONFIG]\nTEMPLATE=0\n[TEMPLATE]\nTEMPLATE1=CID;\n"}) {
        WriteBytes(Ini, file);
        EXPECT_FALSE(ReadConfigSettings(Ini).Value.TemplateHasText) << file;
    }
}

TEST(FieldSeparator, SplitterChoosesTheSeparatorAndAnyOtherValueGivesAComma) {
    const struct {
        int Splitter;
        const char* Separator;
    } cases[] = {{0, ","}, {1, ";"}, {2, ":"}, {3, "\t"}, {-1, ","}, {4, ","}, {99, ","}};
    for (const auto& c : cases) {
        EXPECT_EQ(FieldSeparatorFor(c.Splitter), c.Separator) << c.Splitter;
    }
}

// SPLITTER already exists and changes on its own line, from 2 to 1. The option keys that are
// missing are added at the end of CONFIG, before the next section begins, while PATH and
// VENDORKEY, which are not options, stay where they were. YEARSTYLE=1 comes from the default of
// OptionsSettings, as the test does not set it.
TEST_F(SettingsFile, OptionsWriteKeepsUnrelatedKeysAndComments) {
    WriteBytes(Ini, "; KORAVEN at counter 3\n"
                    "[MAIN]\n"
                    "AUTOSAVE=1\n"
                    "[CONFIG]\n"
                    "; the share on the server\n"
                    "PATH=/srv/share\n"
                    "SPLITTER=2\n"
                    "VENDORKEY=x\n"
                    "[TEMPLATE]\n"
                    "TEMPLATE1=CID;[TAB];\n"
                    "; end\n");
    OptionsSettings options;
    options.SPLITTER = 1;
    options.TEMPLATE = 1;
    ASSERT_FALSE(WriteOptionsSettings(Ini, options));
    EXPECT_EQ(ReadBytes(Ini), "; KORAVEN at counter 3\n"
                              "[MAIN]\n"
                              "AUTOSAVE=1\n"
                              "[CONFIG]\n"
                              "; the share on the server\n"
                              "PATH=/srv/share\n"
                              "SPLITTER=1\n"
                              "VENDORKEY=x\n"
                              "TEMPLATE=1\n"
                              "AUTOFILL=0\n"
                              "CIDSTYLE=0\n"
                              "DATESTYLE=0\n"
                              "YEARSTYLE=1\n"
                              "LOGSTYLE=0\n"
                              "SEXFORM=0\n"
                              "DATATYPE=0\n"
                              "[TEMPLATE]\n"
                              "TEMPLATE1=CID;[TAB];\n"
                              "; end\n");
}

TEST_F(SettingsFile, ThaiCustomTextsAndRemarkRoundTrip) {
    MainSettings main;
    main.AUTOSAVE = true;
    // The flags alternate and the third text is empty although its flag is set, so swapped slots,
    // or an empty text that lets the fourth move up, would break the comparison.
    main.CUST = {true, false, true, false};
    main.CUSTTXT = {"แผนกทะเบียน", "ห้อง 2", "", "ยกเลิกแล้ว"};
    main.PATH = "/srv/ข้อมูล";
    main.REMARK = "สำเนาถูกต้อง";
    ASSERT_FALSE(WriteMainSettings(Ini, main));
    const MainSettings read = ReadMainSettings(Ini, Documents).Value;
    EXPECT_TRUE(read.AUTOSAVE);
    EXPECT_EQ(read.CUST, main.CUST);
    EXPECT_EQ(read.CUSTTXT, main.CUSTTXT);
    EXPECT_EQ(read.PATH, main.PATH);
    EXPECT_EQ(read.REMARK, main.REMARK);
    EXPECT_EQ(ReadBytes(Ini).substr(0, 6), "[MAIN]") << "UTF-8 without a byte-order mark";
}

// The byte-order mark must not hide the first section name: if it stuck to "[MAIN]", AUTOSAVE
// would not be found. It is dropped on writing, so the new text starts with the bracket, and added
// keys end in CR LF like the existing lines. REMARK stands in CONFIG here, yet it is read into
// MainSettings.
TEST_F(SettingsFile, AFileFromAnotherEditorWithBomAndCrLfIsReadAndKeepsItsLineEnds) {
    WriteBytes(Ini, "\xEF\xBB\xBF[MAIN]\r\nAUTOSAVE=1\r\n[CONFIG]\r\nREMARK=ตรวจแล้ว\r\n");
    const MainSettings main = ReadMainSettings(Ini, Documents).Value;
    EXPECT_TRUE(main.AUTOSAVE);
    EXPECT_EQ(main.REMARK, "ตรวจแล้ว");
    OptionsSettings options;
    ASSERT_FALSE(WriteOptionsSettings(Ini, options));
    const std::string text = ReadBytes(Ini);
    EXPECT_TRUE(
        text.starts_with("[MAIN]\r\nAUTOSAVE=1\r\n[CONFIG]\r\nREMARK=ตรวจแล้ว\r\nTEMPLATE=0\r\n"));
    EXPECT_TRUE(text.ends_with("DATATYPE=0\r\n"));
}

TEST_F(SettingsFile, AnUnwritableFolderGivesAClearMessageAndNoChange) {
    // A regular file where the folder should be stops root as well.
    const std::filesystem::path blocker = Folder.Path() / "not-a-folder";
    WriteBytes(blocker, "x");
    const std::filesystem::path unreachable = blocker / "koraven.INI";

    const FileOutcome failure = WriteOptionsSettings(unreachable, OptionsSettings{});
    // The message has to name the action, the full path and the system's reason. The reason is
    // taken from the standard error code rather than typed in, since its wording depends on the
    // platform.
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->Message.find("Cannot write the settings file"), std::string::npos);
    EXPECT_NE(failure->Message.find(unreachable.string()), std::string::npos);
    EXPECT_NE(failure->Message.find(std::make_error_code(std::errc::not_a_directory).message()),
              std::string::npos)
        << failure->Message;

    // Windows tells a file on the way as a folder that is not there: the file
    // reads as absent, as one whose folder is not made yet (%APPDATA%\KORAVEN).
    const Loaded<ConfigSettings> config = ReadConfigSettings(unreachable);
    if (FilesHaveUnixModes()) {
        ASSERT_TRUE(config.Error);
        EXPECT_NE(config.Error->Message.find(unreachable.string()), std::string::npos);
    }
    // Even when reading reports an error, the value holds usable defaults: SPLITTER is 0, which
    // gives a comma.
    EXPECT_EQ(config.Value.Options.FieldSeparator(), ",");
}

TEST_F(SettingsFile, AFileThatCannotBeReadIsNeitherReadNorOverwritten) {
    // A folder under the file's name exists but cannot be read as a file, and that holds for root
    // too, unlike a file with its permissions removed.
    std::filesystem::create_directory(Ini);
    const Loaded<MainSettings> main = ReadMainSettings(Ini, Documents);
    ASSERT_TRUE(main.Error);
    EXPECT_NE(main.Error->Message.find("Cannot read the settings file " + Ini.string()),
              std::string::npos);
    // True means failure here. The write has to keep the keys it does not own, so it must refuse
    // when it cannot read them instead of starting from an empty file.
    EXPECT_TRUE(WriteMainSettings(Ini, MainSettings{}));
    EXPECT_TRUE(std::filesystem::is_directory(Ini));
}

TEST_F(SettingsFile, AWriteReplacesTheFileWholeAndKeepsItsPermissionsAndLink) {
    if (!FilesHaveUnixModes()) {
        GTEST_SKIP() << kNoUnixModes;
    }
    const std::filesystem::path real = Folder.Path() / "real.INI";
    WriteBytes(real, "[MAIN]\nAUTOSAVE=1\n");
    // Owner-only access differs from what a newly created file usually gets, so a replacement that
    // did not copy the mode would be noticed.
    std::filesystem::permissions(real, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
    std::filesystem::create_symlink(real, Ini);
    ASSERT_FALSE(WriteOptionsSettings(Ini, OptionsSettings{}));

    // The write goes to the link's target; a new file put in place under the link's own name would
    // turn Ini into a regular file and leave real.INI with the old settings.
    EXPECT_TRUE(std::filesystem::is_symlink(Ini));
    EXPECT_EQ(ReadIniFile(real).Value.Find("MAIN", "AUTOSAVE"), "1");
    EXPECT_EQ(std::filesystem::status(real).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Folder.Path())) {
        ++entries;
    }
    // The two entries are real.INI and the link to it.
    EXPECT_EQ(entries, 2u) << "no temporary file is left behind";
}

// Neither "config" nor "koraven" exists beforehand, so the write has to create both levels before
// the file.
TEST_F(SettingsFile, ThePerUserFolderIsCreatedOnTheFirstWrite) {
    const std::filesystem::path perUser = Folder.Path() / "config" / "koraven" / "koraven.INI";
    ASSERT_FALSE(WriteOptionsSettings(perUser, OptionsSettings{}));
    EXPECT_TRUE(ReadOptionsSettings(perUser).Value.YEARSTYLE);
}

// The root folder keeps its separator, as removing it would leave an empty path. A folder that
// exists is used as it is, and the documents folder is not created on the side.
TEST(DataFolder, AnExistingFolderLosesOneTrailingSeparator) {
    TempFolder folder;
    const std::string data = folder.Path().string();
    const std::filesystem::path documents = folder.Path() / "Documents";
    EXPECT_EQ(ResolveDataFolder(data + "/", documents), data);
    EXPECT_EQ(ResolveDataFolder(data, documents), data);
    EXPECT_EQ(ResolveDataFolder("/", documents), "/");
    EXPECT_FALSE(std::filesystem::exists(documents));
}

TEST(DataFolder, AMissingOrBlankFolderBecomesTheDocumentsFolder) {
    TempFolder folder;
    const std::filesystem::path documents = folder.Path() / "Documents";
    // The first pass creates the documents folder and the later ones find it there. On Unix a
    // backslash is an ordinary character, so "C:\Data\" is just a relative name that does not
    // exist.
    for (const std::string& text : {std::string(), std::string("   "),
                                    (folder.Path() / "gone").string(), std::string("C:\\Data\\")}) {
        EXPECT_EQ(ResolveDataFolder(text, documents), documents.string()) << text;
    }
    EXPECT_TRUE(std::filesystem::is_directory(documents)) << "created when missing";
    // The fallback loses its trailing separator as well, so both ways return a path in the same
    // form.
    EXPECT_EQ(ResolveDataFolder("x", documents.string() + "/"), documents.string());
}

} // namespace
