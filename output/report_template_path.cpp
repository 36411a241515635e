/*
 * Finds the report template by trying the folders in a fixed order, where an empty path stands for
 * a folder that is not known.
 */
#include "output/report_template_path.h"

#include <cstdlib>

namespace {

constexpr const char* kReportTemplateName = "rep01.lrf";

std::filesystem::path InstalledDataFolder() {
    const char* chosen = std::getenv("KORAVEN_DATA_DIR");
    // A variable that is set but empty counts as not set.
    return chosen != nullptr && *chosen != '\0' ? chosen : KORAVEN_INSTALLED_DATA_DIR;
}

} // namespace

ReportTemplateFolders ReportTemplateFolders::OfProcess(const std::filesystem::path& programFolder) {
    std::error_code error;
    // With the error code given, a working folder that cannot be determined yields an empty path
    // instead of an exception.
    return ReportTemplateFolders{std::filesystem::current_path(error), programFolder,
                                 InstalledDataFolder()};
}

std::filesystem::path ReportTemplatePath(const ReportTemplateFolders& folders) {
    for (const auto& folder : {folders.Working, folders.Program, folders.Installed}) {
        std::error_code error;
        const std::filesystem::path file = folder / kReportTemplateName;
        // An empty folder joined with the name would mean the current folder, so it is skipped. A
        // directory of that name, or a failed check, counts as not found.
        if (!folder.empty() && std::filesystem::is_regular_file(file, error)) {
            return file;
        }
    }
    return kReportTemplateName;
}
