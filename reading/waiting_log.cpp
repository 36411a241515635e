#include "reading/waiting_log.h"

#include "output/log_paths.h"

namespace {

std::filesystem::path SpareFilesOf(const std::filesystem::path& settingsFile) {
    std::filesystem::path files = settingsFile;
    files += ".waiting";
    return files;
}

} // namespace

WaitingLog::WaitingLog(const std::filesystem::path& settingsFile)
    : Records(SpareFilesOf(settingsFile)) {
    RetryTimer.setInterval(kRetryIntervalMs);
    connect(&RetryTimer, &QTimer::timeout, this, [this] { Retry(DataFolder); });
}

void WaitingLog::Add(std::string_view dataFolder, const CardRead& read, int logStyle) {
    DataFolder = dataFolder;
    Tell(Records.Add(LogFolderFor(dataFolder), WaitingRecord{logStyle, read.LogLine}));
}

void WaitingLog::Retry(std::string_view dataFolder) {
    DataFolder = dataFolder;
    Tell(Records.Retry(LogFolderFor(dataFolder)));
}

void WaitingLog::Tell(const WaitingState& state) {
    if (state.Unkept) {
        emit NotKept(QString::fromStdString(state.Unkept->Message));
    }
    WrittenSinceTold += state.Written;
    if (state.Waiting == 0) {
        RetryTimer.stop();
        if (WrittenSinceTold > 0) {
            emit Changed(0, QString::fromStdString(WrittenText(WrittenSinceTold)), false);
        }
        WrittenSinceTold = 0;
        ToldText.clear();
        ToldReason.clear();
        return;
    }
    if (!RetryTimer.isActive()) {
        RetryTimer.start();
    }
    const std::string text = WaitingText(state);
    if (text == ToldText) {
        return;
    }
    const std::string reason = WaitingReason(state);
    const bool newReason = reason != ToldReason;
    ToldText = text;
    ToldReason = reason;
    emit Changed(static_cast<int>(state.Waiting), QString::fromStdString(text), newReason);
}
