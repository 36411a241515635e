#pragma once

#include "platform/instance_lock.h"

#include <QLocalServer>
#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>

// One window or service per settings file: two of them would both read every
// card, append to the same log file and rewrite the same settings. The first
// holds a lock named after the settings file in the user's private runtime
// folder and listens on a local socket beside it; a later one finds the lock,
// can ask the first to show its window, and learns its process number. The
// lock is the system's (platform::InstanceLockFile) on a file that holds the
// process number: it ends with its program however that program ends, even
// before the number is written.
class InstanceLock : public QObject {
    Q_OBJECT

public:
    explicit InstanceLock(const std::filesystem::path& settingsFile);
    ~InstanceLock() override;

    // Takes the lock; false when another program holds it. A lock that
    // cannot be made at all (no runtime folder) is not held against anyone.
    bool Acquire();
    // The process that holds the lock, once Acquire has failed.
    std::optional<qint64> Holder() const;
    // Asks the holder to show its window; whether it answered.
    bool AskHolderToShow() const;
    // Run when a later program asks to be shown the window.
    std::function<void()> OnShowAsked;

private:
    void AnswerLaterProgram();

    QString Stem;
    platform::InstanceLockFile LockFile;
    QLocalServer Server;
};

// "The settings file F is in use by KORAVEN (process N); ..." for a program
// that cannot take it.
QString SettingsInUseMessage(const std::filesystem::path& settingsFile,
                             std::optional<qint64> holder);
