// How long appending one record to Data.txt takes for files of 1, 10 000,
// 100 000 and 1 000 000 records. Prints the median of several appends.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "output/log_file.h"
#include "output/log_line.h"
#include "output/log_paths.h"
#include "tests/support/sample_card.h"

namespace {

std::string SampleRecord() {
    const ThaiNationalID card = SampleCard();
    LogLineSettings settings;
    settings.DataFolder = "/srv/data";
    return buildLogLine(card, settings, true);
}

// Writes the header and one record fewer than asked for, as the loop starts at 1. The untimed
// append in MedianAppendMicroseconds supplies the missing one: for 10 000 the file gets 9 999
// lines here, and the first timed append finds 10 000. For 1 only the header is written.
// Truncating drops the lines left by the previous size.
void FillLogFile(const std::filesystem::path& file, const std::string& record, long records) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << kLogHeader << "\r\n";
    const std::string line = record + "\r\n";
    for (long i = 1; i < records; ++i) {
        out << line;
    }
}

// Returns -1 as soon as one append fails, so no median is taken from a partly failed series.
double MedianAppendMicroseconds(const std::filesystem::path& folder, const std::string& record) {
    constexpr int kRuns = 9;
    // One append first, so that writing the prepared file out to disk is not
    // counted against the record.
    if (writeLogFile(folder, record, 0)) {
        return -1;
    }
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const FileOutcome failure = writeLogFile(folder, record, 0);
        const auto stop = std::chrono::steady_clock::now();
        if (failure) {
            std::fprintf(stderr, "%s\n", failure->Message.c_str());
            return -1;
        }
        times.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
    }
    std::sort(times.begin(), times.end());
    // Nine sorted times leave index 4 in the middle, so one unusually slow append does not move
    // the figure.
    return times[times.size() / 2];
}

} // namespace

int main() {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("koraven-bench-" + std::to_string(::getpid()));
    const std::filesystem::path folder = LogFolderFor(data.string());
    std::filesystem::create_directories(folder);
    const std::string record = SampleRecord();
    // The two extra bytes are the line end, which the record itself does not carry.
    std::printf("record: %zu bytes\n", record.size() + 2);
    double first = 0;
    for (long records : {1L, 10'000L, 100'000L, 1'000'000L}) {
        FillLogFile(LogFileIn(folder), record, records);
        const auto size = std::filesystem::file_size(LogFileIn(folder));
        const double micros = MedianAppendMicroseconds(folder, record);
        // The size of one record has to stay first in the list, because its time is the divisor
        // for the ratios of the later sizes.
        if (records == 1) {
            first = micros;
        }
        std::printf("%8ld records (%6.1f MB): %9.1f us per append (x%.2f of 1 record)\n", records,
                    static_cast<double>(size) / 1e6, micros, micros / first);
    }
    // With an error_code a failed removal does not throw after the figures are printed.
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    return 0;
}
