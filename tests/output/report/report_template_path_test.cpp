// Where the program finds its report template "rep01.lrf".

#include "output/report_template_path.h"
#include "tests/support/temp_folder.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

// ReportTemplatePath tries its folders in the order given and answers with the first one that
// holds the template as a file. The tests build throwaway folders, put the template in some of
// them and compare the answer. The last test asks OfProcess where those folders are, which depends
// on the environment and the current folder.
TEST(ReportTemplatePath, TheFirstFolderHoldingTheTemplateWins) {
    TempFolder root;
    const auto working = root.Path() / "working";
    const auto program = root.Path() / "program";
    const auto installed = root.Path() / "installed";
    const struct {
        bool inWorking, inProgram, inInstalled;
        // With no template anywhere the answer is the bare relative name, not an empty path.
        std::filesystem::path expected;
    } cases[] = {
        {true, true, true, working / "rep01.lrf"},
        {false, true, true, program / "rep01.lrf"},
        {false, false, true, installed / "rep01.lrf"},
        {false, false, false, "rep01.lrf"},
    };
    for (const auto& c : cases) {
        // Only the first element names std::pair. The list's type is deduced from it, so the other
        // two can be plain braces.
        for (const auto& [folder, holds] : {std::pair{working, c.inWorking},
                                            {program, c.inProgram},
                                            {installed, c.inInstalled}}) {
            // Each row starts from empty folders, otherwise the template that row one puts in
            // working would still win in row two.
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            if (holds) {
                WriteBytes(folder / "rep01.lrf", "[REPORT]\n");
            }
        }
        EXPECT_EQ(ReportTemplatePath({working, program, installed}), c.expected)
            << c.inWorking << c.inProgram << c.inInstalled;
    }
}

TEST(ReportTemplatePath, AFolderNamedRep01IsNoTemplateAndAnEmptyFolderIsNoPlace) {
    TempFolder root;
    // A folder bears the template's name here, so a check for mere existence would wrongly stop at
    // working.
    std::filesystem::create_directories(root.Path() / "working" / "rep01.lrf");
    WriteBytes(root.Path() / "rep01.lrf", "[REPORT]\n");
    EXPECT_EQ(ReportTemplatePath({root.Path() / "working", "", root.Path()}),
              root.Path() / "rep01.lrf");
}

TEST(ReportTemplatePath, TheEnvironmentNamesAnotherDataFolder) {
    // OfProcess is asked again after each change, so it has to read the variable on each call and
    // not keep an earlier answer.
    qputenv("KORAVEN_DATA_DIR", "/opt/koraven-data");
    EXPECT_EQ(ReportTemplateFolders::OfProcess("/x").Installed, "/opt/koraven-data");
    qunsetenv("KORAVEN_DATA_DIR");
    EXPECT_EQ(ReportTemplateFolders::OfProcess("/x").Installed, KORAVEN_INSTALLED_DATA_DIR);
    EXPECT_EQ(ReportTemplateFolders::OfProcess("/x").Working, std::filesystem::current_path());
}
