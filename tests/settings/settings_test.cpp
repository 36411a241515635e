#include "settings/settings.h"
#include "settings/settings_data_folder.h"
#include "settings/settings_ini_file.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

class SettingsFile : public ::testing::Test {
protected:
    TempFolder folder;
    std::filesystem::path ini = folder.path() / "koraven.INI";
    const std::string documents = "/home/user/Documents";
};

TEST_F(SettingsFile, WithoutAFileEveryKeyHasItsDefault) {
    const Loaded<MainSettings> main = readMainSettings(ini, documents);
    EXPECT_FALSE(main.error);
    EXPECT_EQ(main.value.AUTORUN, 0);
    EXPECT_FALSE(main.value.AUTOSAVE);
    EXPECT_FALSE(main.value.PICTURE);
    EXPECT_FALSE(main.value.YEARSOLD);
    EXPECT_EQ(main.value.CUST, (std::array<bool, 4>{}));
    EXPECT_EQ(main.value.CUSTTXT, (std::array<std::string, 4>{}));
    EXPECT_EQ(main.value.PATH, documents);
    EXPECT_EQ(main.value.REMARK, "");

    const Loaded<OptionsSettings> options = readOptionsSettings(ini);
    EXPECT_FALSE(options.error);
    EXPECT_EQ(options.value.TEMPLATE, 0);
    EXPECT_FALSE(options.value.AUTOFILL);
    EXPECT_EQ(options.value.CIDSTYLE, 0);
    EXPECT_EQ(options.value.DATESTYLE, 0);
    EXPECT_EQ(options.value.YEARSTYLE, 1) << "the dialog shows the Thai calendar";
    EXPECT_EQ(options.value.LOGSTYLE, 0);
    EXPECT_EQ(options.value.SPLITTER, 0);
    EXPECT_EQ(options.value.SEXFORM, 0);
    EXPECT_EQ(options.value.DATATYPE, 0);

    const Loaded<ConfigSettings> config = readConfigSettings(ini);
    EXPECT_FALSE(config.error);
    EXPECT_EQ(config.value.TEMPLATE, 0);
    EXPECT_FALSE(config.value.templateHasText);
    const Settings& memory = config.value.settings;
    EXPECT_EQ(memory.CIDSTYLE, 0);
    EXPECT_EQ(memory.DATESTYLE, 0);
    EXPECT_FALSE(memory.YEARSTYLE) << "the main window uses the English calendar";
    EXPECT_EQ(memory.LOGSTYLE, 0);
    EXPECT_EQ(memory.SPLITTER, 0);
    EXPECT_EQ(memory.SEXFORM, 0);
    EXPECT_EQ(memory.DATATYPE, 0);
    EXPECT_FALSE(memory.AUTOFILL);
    EXPECT_EQ(memory.FieldSeparator, ",");
    EXPECT_FALSE(std::filesystem::exists(ini)) << "reading never creates the file";
}

TEST_F(SettingsFile, AutorunFiveIsAutomaticAndWrittenBackAsOne) {
    WriteBytes(ini, "[MAIN]\nAUTORUN=5\n");
    MainSettings main = readMainSettings(ini, documents).value;
    EXPECT_NE(main.AUTORUN, 0);
    ASSERT_FALSE(writeMainSettings(ini, main));
    EXPECT_EQ(readIniFile(ini).value.find("MAIN", "AUTORUN"), "1");
}

TEST_F(SettingsFile, BooleansLookOnlyAtTheFirstCharacter) {
    WriteBytes(ini, "[MAIN]\nAUTOSAVE=yes\nPICTURE=1abc\n");
    const MainSettings main = readMainSettings(ini, documents).value;
    EXPECT_FALSE(main.AUTOSAVE);
    EXPECT_TRUE(main.PICTURE);
}

TEST_F(SettingsFile, YearStyleIsABooleanForTheWindowAndAnIntegerForTheDialog) {
    const struct {
        const char* file;
        bool window;
        int dialog;
    } cases[] = {
        {"", false, 1},
        {"[CONFIG]\nYEARSTYLE=1\n", true, 1},
        {"[CONFIG]\nYEARSTYLE=0\n", false, 0},
    };
    for (const auto& c : cases) {
        WriteBytes(ini, c.file);
        EXPECT_EQ(readConfigSettings(ini).value.settings.YEARSTYLE, c.window) << c.file;
        EXPECT_EQ(readConfigSettings(ini).value.settings.outputStyles().thaiCalendar, c.window);
        EXPECT_EQ(readOptionsSettings(ini).value.YEARSTYLE, c.dialog) << c.file;
    }
}

TEST_F(SettingsFile, InMemorySettingsFollowTheFile) {
    WriteBytes(ini, "[CONFIG]\nCIDSTYLE=2\nDATESTYLE=5\nYEARSTYLE=1\nLOGSTYLE=1\nSPLITTER=3\n"
                    "SEXFORM=4\nDATATYPE=2\nAUTOFILL=1\nTEMPLATE=2\n"
                    "[TEMPLATE]\nTEMPLATE2=CID;\n");
    const ConfigSettings config = readConfigSettings(ini).value;
    EXPECT_EQ(config.TEMPLATE, 2);
    EXPECT_TRUE(config.templateHasText);
    const Settings& memory = config.settings;
    EXPECT_EQ(memory.LOGSTYLE, 1);
    EXPECT_EQ(memory.SPLITTER, 3);
    EXPECT_EQ(memory.FieldSeparator, "\t");
    EXPECT_TRUE(memory.AUTOFILL);
    const OutputStyles styles = memory.outputStyles();
    EXPECT_EQ(styles.cidStyle, 2);
    EXPECT_EQ(styles.dateStyle, 5);
    EXPECT_TRUE(styles.thaiCalendar);
    EXPECT_EQ(styles.sexForm, 4);
    EXPECT_EQ(styles.dataType, 2);
}

TEST_F(SettingsFile, SelectedTemplateWithoutTextLeavesFillFormOff) {
    for (const char* file :
         {"[CONFIG]\nTEMPLATE=2\n", "[CONFIG]\nTEMPLATE=2\n[TEMPLATE]\nTEMPLATE2=\n",
          "[CONFIG]\nTEMPLATE=0\n[TEMPLATE]\nTEMPLATE1=CID;\n"}) {
        WriteBytes(ini, file);
        EXPECT_FALSE(readConfigSettings(ini).value.templateHasText) << file;
    }
}

TEST(FieldSeparator, SplitterChoosesTheSeparatorAndAnyOtherValueGivesAComma) {
    const struct {
        int splitter;
        const char* separator;
    } cases[] = {{0, ","}, {1, ";"}, {2, ":"}, {3, "\t"}, {-1, ","}, {4, ","}, {99, ","}};
    for (const auto& c : cases) {
        EXPECT_EQ(fieldSeparatorFor(c.splitter), c.separator) << c.splitter;
    }
}

TEST_F(SettingsFile, OptionsWriteKeepsUnrelatedKeysAndComments) {
    WriteBytes(ini, "; KORAVEN at counter 3\n"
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
    ASSERT_FALSE(writeOptionsSettings(ini, options));
    EXPECT_EQ(ReadBytes(ini), "; KORAVEN at counter 3\n"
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
    main.CUST = {true, false, true, false};
    main.CUSTTXT = {"แผนกทะเบียน", "ห้อง 2", "", "ยกเลิกแล้ว"};
    main.PATH = "/srv/ข้อมูล";
    main.REMARK = "สำเนาถูกต้อง";
    ASSERT_FALSE(writeMainSettings(ini, main));
    const MainSettings read = readMainSettings(ini, documents).value;
    EXPECT_TRUE(read.AUTOSAVE);
    EXPECT_EQ(read.CUST, main.CUST);
    EXPECT_EQ(read.CUSTTXT, main.CUSTTXT);
    EXPECT_EQ(read.PATH, main.PATH);
    EXPECT_EQ(read.REMARK, main.REMARK);
    EXPECT_EQ(ReadBytes(ini).substr(0, 6), "[MAIN]") << "UTF-8 without a byte-order mark";
}

TEST_F(SettingsFile, AFileFromAnotherEditorWithBomAndCrLfIsReadAndKeepsItsLineEnds) {
    WriteBytes(ini, "\xEF\xBB\xBF[MAIN]\r\nAUTOSAVE=1\r\n[CONFIG]\r\nREMARK=ตรวจแล้ว\r\n");
    const MainSettings main = readMainSettings(ini, documents).value;
    EXPECT_TRUE(main.AUTOSAVE);
    EXPECT_EQ(main.REMARK, "ตรวจแล้ว");
    OptionsSettings options;
    ASSERT_FALSE(writeOptionsSettings(ini, options));
    const std::string text = ReadBytes(ini);
    EXPECT_TRUE(
        text.starts_with("[MAIN]\r\nAUTOSAVE=1\r\n[CONFIG]\r\nREMARK=ตรวจแล้ว\r\nTEMPLATE=0\r\n"));
    EXPECT_TRUE(text.ends_with("DATATYPE=0\r\n"));
}

TEST_F(SettingsFile, AnUnwritableFolderGivesAClearMessageAndNoChange) {
    // A regular file where the folder should be stops root as well.
    const std::filesystem::path blocker = folder.path() / "not-a-folder";
    WriteBytes(blocker, "x");
    const std::filesystem::path unreachable = blocker / "koraven.INI";

    const FileOutcome failure = writeOptionsSettings(unreachable, OptionsSettings{});
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->message.find("Cannot write the settings file"), std::string::npos);
    EXPECT_NE(failure->message.find(unreachable.string()), std::string::npos);
    EXPECT_NE(failure->message.find(std::make_error_code(std::errc::not_a_directory).message()),
              std::string::npos)
        << failure->message;

    const Loaded<ConfigSettings> config = readConfigSettings(unreachable);
    ASSERT_TRUE(config.error);
    EXPECT_NE(config.error->message.find(unreachable.string()), std::string::npos);
    EXPECT_EQ(config.value.settings.FieldSeparator, ",");
}

TEST_F(SettingsFile, AFileThatCannotBeReadIsNeitherReadNorOverwritten) {
    std::filesystem::create_directory(ini);
    const Loaded<MainSettings> main = readMainSettings(ini, documents);
    ASSERT_TRUE(main.error);
    EXPECT_NE(main.error->message.find("Cannot read the settings file " + ini.string()),
              std::string::npos);
    EXPECT_TRUE(writeMainSettings(ini, MainSettings{}));
    EXPECT_TRUE(std::filesystem::is_directory(ini));
}

TEST_F(SettingsFile, AWriteReplacesTheFileWholeAndKeepsItsPermissionsAndLink) {
    const std::filesystem::path real = folder.path() / "real.INI";
    WriteBytes(real, "[MAIN]\nAUTOSAVE=1\n");
    std::filesystem::permissions(real, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
    std::filesystem::create_symlink(real, ini);
    ASSERT_FALSE(writeOptionsSettings(ini, OptionsSettings{}));

    EXPECT_TRUE(std::filesystem::is_symlink(ini));
    EXPECT_EQ(readIniFile(real).value.find("MAIN", "AUTOSAVE"), "1");
    EXPECT_EQ(std::filesystem::status(real).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 2u) << "no temporary file is left behind";
}

TEST_F(SettingsFile, ThePerUserFolderIsCreatedOnTheFirstWrite) {
    const std::filesystem::path perUser = folder.path() / "config" / "koraven" / "koraven.INI";
    ASSERT_FALSE(writeOptionsSettings(perUser, OptionsSettings{}));
    EXPECT_EQ(readOptionsSettings(perUser).value.YEARSTYLE, 1);
}

TEST(DataFolder, AnExistingFolderLosesOneTrailingSeparator) {
    TempFolder folder;
    const std::string data = folder.path().string();
    const std::filesystem::path documents = folder.path() / "Documents";
    EXPECT_EQ(resolveDataFolder(data + "/", documents), data);
    EXPECT_EQ(resolveDataFolder(data, documents), data);
    EXPECT_EQ(resolveDataFolder("/", documents), "/");
    EXPECT_FALSE(std::filesystem::exists(documents));
}

TEST(DataFolder, AMissingOrBlankFolderBecomesTheDocumentsFolder) {
    TempFolder folder;
    const std::filesystem::path documents = folder.path() / "Documents";
    for (const std::string& text : {std::string(), std::string("   "),
                                    (folder.path() / "gone").string(), std::string("C:\\Data\\")}) {
        EXPECT_EQ(resolveDataFolder(text, documents), documents.string()) << text;
    }
    EXPECT_TRUE(std::filesystem::is_directory(documents)) << "created when missing";
    EXPECT_EQ(resolveDataFolder("x", documents.string() + "/"), documents.string());
}

} // namespace
