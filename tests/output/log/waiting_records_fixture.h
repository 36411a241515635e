#pragma once

// The fixture of the tests of records that wait for a log file, shared by the
// tests that run on every system and those that start processes.

#include "output/log_file.h"
#include "output/log_line.h"
#include "output/log_paths.h"
#include "output/waiting_records.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

inline const std::string kHeader = std::string(kLogHeader) + "\r\n";
// Lines as a spreadsheet may need them: a quoted line break, separators, an
// empty record of the template layout.
inline const WaitingRecord kFirst{0, "15/12/2569,09:30,\"1 2345 67890 12 1\",นาย,สมชาย"};
inline const WaitingRecord kSecond{0, "15/12/2569,09:31,\"ห้อง\r\n3\",;:\t\"\""};
inline const WaitingRecord kThird{0, ""};

class WaitingRecordsTest : public ::testing::Test {
protected:
    TempFolder Data;
    std::filesystem::path Settings = Data.Path() / "koraven.INI";
    std::filesystem::path LogFolder = LogFolderFor(Data.Path().string());
    std::filesystem::path Log = LogFileIn(LogFolder);
    std::filesystem::path Waiting = Log.string() + ".waiting";

    WaitingRecords Records() const { return WaitingRecords(Settings.string() + ".waiting"); }

    // A folder in the log file's place: even root cannot write it as a file.
    void RefuseTheLog() {
        std::filesystem::create_directories(LogFolder);
        if (std::filesystem::exists(Log)) {
            std::filesystem::rename(Log, Log.string() + ".kept");
        }
        std::filesystem::create_directory(Log);
    }
    void LetTheLogGo() {
        std::filesystem::remove(Log);
        if (std::filesystem::exists(Log.string() + ".kept")) {
            std::filesystem::rename(Log.string() + ".kept", Log);
        }
    }

    std::vector<std::filesystem::path> SpareFiles() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(Data.Path())) {
            if (entry.path().filename().string().starts_with("koraven.INI.waiting.")) {
                files.push_back(entry.path());
            }
        }
        return files;
    }
};

inline std::string Lines(const std::vector<WaitingRecord>& records) {
    std::string lines;
    for (const WaitingRecord& record : records) {
        lines += record.Line + "\r\n";
    }
    return lines;
}
