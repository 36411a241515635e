/*
 * Runs the card reads and the local service with messages on standard error in place of a window.
 * The settings file is locked first, then host, engine and service are built on it, each needing
 * the one before. Destruction goes in reverse, so the service never outlives its engine.
 */
#include "app/windowless_service.h"

#include "app/instance_lock.h"
#include "app/program_files.h"
#include "reading/reading_engine.h"
#include "reading/settings_read_host.h"
#include "service/local_service.h"

#include <cstdio>

namespace {

constexpr int kCannotListenExit = 4;

void Say(const QString& message) {
    // The temporary byte array lives until the call ends, which keeps constData valid.
    std::fprintf(stderr, "koraven: %s\n", message.toLocal8Bit().constData());
}

} // namespace

int RunWindowlessService(QCoreApplication& app, const CommandLine& line) {
    if (!line.Error.empty()) {
        Say(QString::fromStdString(line.Error));
        return 2;
    }
    const std::filesystem::path settings = SettingsFileOf(line);
    InstanceLock lock(settings);
    if (!lock.Acquire()) {
        Say(SettingsInUseMessage(settings, lock.Holder()));
        return kSettingsInUseExit;
    }
    RemoveLeftoversOfStoppedRuns(settings);
    SettingsReadHost host(settings);
    ReadingEngine engine(settings, host);
    // A null service ends the run with 4, before the engine starts.
    const std::unique_ptr<LocalService> service =
        StartLocalService(settings, true, engine, [](const QString& problem) { Say(problem); });
    if (!service) {
        return kCannotListenExit;
    }
    Say(QStringLiteral("no display: the card reads go to the local service on port %1; "
                       "Fill Form cannot type without a display.")
            .arg(service->Port()));
    QObject::connect(&engine, &ReadingEngine::FileError, &app,
                     [](const QString& message) { Say(message); });
    QObject::connect(&engine, &ReadingEngine::ServiceChanged, &app,
                     [](bool, const QString& line) { Say(line); });
    // Started after both connections, so signals emitted during the start are printed too.
    engine.Start();
    return app.exec();
}
