#pragma once

#include "card/card_read.h"
#include "output/waiting_records.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <filesystem>
#include <string>
#include <string_view>

// The log records of a program that wait because their log file cannot be
// written now: tried again every few seconds while any wait (each try fails
// at once while the file stays refused, so the event loop never waits on
// it), at the next record and at the next start; and told when that changes.
class WaitingLog : public QObject {
    Q_OBJECT

public:
    // The records that no log folder can take wait beside this settings file.
    explicit WaitingLog(const std::filesystem::path& settingsFile);

    // Adds the read's record to the log file of the data folder, after those
    // that wait.
    void Add(std::string_view dataFolder, const CardRead& read, int logStyle);
    // Writes what waits for the data folder's log file and any other, now.
    void Retry(std::string_view dataFolder);

    static constexpr int kRetryIntervalMs = 2000;

signals:
    // Records wait (`waiting` of them), in words; `newReason` when they
    // have just begun to wait, or wait for another reason than before.
    // Then, once no record waits any more, 0 and how many were written.
    void Changed(int waiting, const QString& message, bool newReason);
    // A record that could not be written nor wait, in words.
    void NotKept(const QString& message);

private:
    void Tell(const WaitingState& state);

    WaitingRecords Records;
    QTimer RetryTimer;
    std::string DataFolder;
    std::string ToldText;
    std::string ToldReason;
    std::size_t WrittenSinceTold = 0;
};
