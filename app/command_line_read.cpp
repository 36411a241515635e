#include "app/command_line_read.h"

#include "app/program_files.h"
#include "output/card_json.h"
#include "pcsc/errortext.h"
#include "pcsc/lost_service.h"
#include "platform/console.h"
#include "reading/reading_engine.h"
#include "reading/settings_read_host.h"
#include "settings/whole_file.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

ReadExit Fail(ReadExit exit, const std::string& message) {
    std::fprintf(stderr, "koraven: %s\n", message.c_str());
    return exit;
}

void Progress(const std::string& text) {
    if (platform::ErrorOutputIsTerminal()) {
        std::fprintf(stderr, "\r%-60s", text.c_str());
        std::fflush(stderr);
    }
}

void EndProgress() {
    if (platform::ErrorOutputIsTerminal()) {
        std::fprintf(stderr, "\r%60s\r", "");
    }
}

// The settings file's choices; the log record only with --log, the photo
// also when --photo asks for it, and the window's temporary photo untouched.
void AdjustChoices(const CommandLine& line, ReadChoices& choices) {
    choices.AutoSave = line.Log;
    choices.Photo = choices.Photo || line.PhotoFile.has_value();
    choices.TemporaryPhoto = false;
}

// The readers the service lists; a service that does not run (it stopped,
// or has not started yet) is waited for until the deadline.
scard::Result ListReadersOnceTheServiceAnswers(ReadingEngine& engine, Clock::time_point deadline,
                                               std::vector<std::string>& names) {
    scard::Result result = engine.ListReadersNow(names);
    if (!IsLostService(result) || Clock::now() >= deadline) {
        return result;
    }
    Progress("Waiting for the PC/SC service (pcscd) to start ...");
    QEventLoop loop;
    QTimer again;
    again.setInterval(TReaderListThread::kPassIntervalMs);
    QObject::connect(&again, &QTimer::timeout, &loop, [&] {
        result = engine.ListReadersNow(names);
        if (!IsLostService(result) || Clock::now() >= deadline) {
            loop.quit();
        }
    });
    again.start();
    loop.exec();
    EndProgress();
    return result;
}

// The reader asked for is the only one read; without one, the settings' reader
// or any reader is.
std::optional<ReadExit> ChooseReader(ReadingEngine& engine, const CommandLine& line,
                                     Clock::time_point deadline) {
    std::vector<std::string> names;
    if (const scard::Result failed = ListReadersOnceTheServiceAnswers(engine, deadline, names)) {
        if (IsLostService(failed)) {
            return Fail(ReadExit::NoPcscService,
                        "The PC/SC service (pcscd) did not answer within " +
                            std::to_string(line.TimeoutSeconds) + " seconds.");
        }
        return Fail(ReadExit::NoPcscService,
                    "The card readers cannot be listed: " + ErrorText(failed));
    }
    if (names.empty()) {
        return Fail(ReadExit::NoReader, "No card reader is connected.");
    }
    if (line.Reader.empty()) {
        return std::nullopt;
    }
    if (std::find(names.begin(), names.end(), line.Reader) == names.end()) {
        return Fail(ReadExit::NoReader, "There is no reader named \"" + line.Reader + "\".");
    }
    engine.PinReader(line.Reader);
    return std::nullopt;
}

// A card of another kind, or one gone before its kind was known, does not
// end the wait for an ID card in another reader.
bool NoIdCardWasThere(const CardRead& read) {
    return read.End == ReadEnd::NotThaiCard ||
           (read.End == ReadEnd::Incomplete && read.Fault == ReadFault::DataIncomplete &&
            read.CardType == kUnknownCard);
}

// Whether another reader holds a card that has not been read yet.
bool AnotherCardWaits(ReadingEngine& engine, const std::set<std::string>& tried) {
    const QStringList names = engine.ReaderNames();
    return std::any_of(names.begin(), names.end(), [&](const QString& name) {
        return engine.CardIn(name.toStdString()) && tried.count(name.toStdString()) == 0;
    });
}

// Runs the engine until its first read has ended, or until no card came
// within the timeout.
struct ReadRun {
    CardReadPtr Read;
    std::vector<std::string> FileErrors; // the record, the photo copy
};
ReadRun WaitForRead(ReadingEngine& engine, const std::string& readerName,
                    Clock::time_point deadline) {
    ReadRun run;
    std::set<std::string> tried;
    bool timedOut = false;
    QEventLoop loop;
    QObject::connect(&engine, &ReadingEngine::ReadStarted, &loop,
                     [] { Progress("Reading the card's data ..."); });
    QObject::connect(&engine, &ReadingEngine::ReadProgress, &loop,
                     [](const QString& stage, int step, int of) {
                         if (stage == QStringLiteral("photo")) {
                             Progress("Reading the photo, piece " + std::to_string(step) + " of " +
                                      std::to_string(of) + " ...");
                         }
                     });
    QObject::connect(&engine, &ReadingEngine::FileError, &loop, [&run](const QString& message) {
        run.FileErrors.push_back(message.toStdString());
    });
    QObject::connect(&engine, &ReadingEngine::ReadFinished, &loop, [&](const CardReadPtr& read) {
        run.Read = read;
        tried.insert(read->Reader);
        if (!NoIdCardWasThere(*read) || timedOut || !AnotherCardWaits(engine, tried)) {
            loop.quit();
        }
    });
    // The monitor's first pass has to see a card that is in already.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    QTimer::singleShot(std::max(left, std::chrono::milliseconds(500)), &loop, [&] {
        timedOut = true;
        if (!engine.IsReading()) {
            loop.quit();
        }
    });
    Progress("Waiting for a card in " + readerName + " ...");
    QObject::connect(&engine, &ReadingEngine::WaitingForHeldCard, &loop,
                     [] { Progress("Another program holds the card: waiting ..."); });
    engine.Start();
    loop.exec();
    EndProgress();
    return run;
}

ReadExit PrintRead(const CardRead& read, const CommandLine& line) {
    if (line.PhotoFile) {
        if (const FileOutcome failed =
                WriteWholeFile(*line.PhotoFile, read.Photo, "write the photo file")) {
            return Fail(ReadExit::PhotoNotSaved, failed->Message);
        }
    }
    const QByteArray json = QJsonDocument(CardJson(read, true)).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
    return ReadExit::Done;
}

ReadExit EndOf(const ReadRun& run, const CommandLine& line) {
    const CardRead& read = *run.Read;
    switch (read.End) {
    case ReadEnd::NotThaiCard:
        return Fail(ReadExit::NotThaiCard,
                    "The card in " + read.Reader + " is not a Thai national ID card" +
                        (read.CardType < 0 ? std::string(".")
                                           : std::string(": ") + kCardTypes[read.CardType].Name));
    case ReadEnd::Incomplete:
        return Fail(ReadExit::Incomplete, read.Reason);
    case ReadEnd::NoAnswer:
        return Fail(ReadExit::NoAnswer, read.Reason);
    case ReadEnd::Complete:
        break;
    }
    const ReadExit printed = PrintRead(read, line);
    if (printed != ReadExit::Done || run.FileErrors.empty()) {
        return printed;
    }
    for (const std::string& message : run.FileErrors) {
        Fail(ReadExit::RecordNotSaved, message);
    }
    return ReadExit::RecordNotSaved;
}

} // namespace

ReadExit RunCommandLineRead(const CommandLine& line) {
    if (!line.Error.empty()) {
        return Fail(ReadExit::CommandLine, line.Error);
    }
    const std::filesystem::path settings = SettingsFileOf(line);
    SettingsReadHost host(settings,
                          [&line](ReadChoices& choices) { AdjustChoices(line, choices); });
    host.ReadEveryCard = true;
    ReadingEngine engine(settings, host);
    if (!engine.HasPcscLibrary()) {
        return Fail(ReadExit::NoPcscService, "The PC/SC service (pcscd) cannot be reached.");
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(line.TimeoutSeconds);
    if (const std::optional<ReadExit> failed = ChooseReader(engine, line, deadline)) {
        return *failed;
    }
    const std::string readers = line.Reader.empty() ? std::string("any reader") : line.Reader;
    const ReadRun run = WaitForRead(engine, readers, deadline);
    if (!run.Read) {
        return Fail(ReadExit::NoCard, "No card came into " + readers + " within " +
                                          std::to_string(line.TimeoutSeconds) + " seconds.");
    }
    // The card thread lets the card go as the engine ends: it stays powered
    // for another program to go on with.
    return EndOf(run, line);
}
