#pragma once

#include <filesystem>
#include <optional>

// The folders where the report template "rep01.lrf" may be, in the order
// they are tried.
struct ReportTemplateFolders {
    std::filesystem::path Working;   // the current working folder
    std::filesystem::path Program;   // the folder of the running program
    std::filesystem::path Installed; // the installed data folder, e.g. /usr/share/koraven

    // The running process's folders; the installed data folder is the one
    // the program was built for, or $KORAVEN_DATA_DIR when that is set.
    static ReportTemplateFolders OfProcess(const std::filesystem::path& programFolder);
};

// The report template in the first folder that holds it: the working folder,
// then the program's folder, then the installed data folder. When none holds
// it, the plain file name, so that the message about it names the file the
// way the user knows it.
std::filesystem::path ReportTemplatePath(const ReportTemplateFolders& folders);
