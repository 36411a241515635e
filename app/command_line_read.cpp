#include "app/command_line_read.h"

#include "card/card_session.h"
#include "card/reading_sequence.h"
#include "output/card_json.h"
#include "output/current_moment.h"
#include "output/result_display.h"
#include "pcsc/component.h"
#include "pcsc/qt_ui_thread.h"
#include "settings/whole_file.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

ReadExit Fail(ReadExit exit, const std::string& message) {
    std::fprintf(stderr, "koraven: %s\n", message.c_str());
    return exit;
}

void Progress(const std::string& text) {
    if (::isatty(STDERR_FILENO) != 0) {
        std::fprintf(stderr, "\r%-60s", text.c_str());
        std::fflush(stderr);
    }
}

void EndProgress() {
    if (::isatty(STDERR_FILENO) != 0) {
        std::fprintf(stderr, "\r%60s\r", "");
    }
}

bool HasCard(const TPCSCReader& reader) {
    return reader.State == rsAvailable || reader.State == rsShared;
}

// Looks at the reader once a tenth of a second, as the window's monitor does.
bool WaitForCard(TPCSCReader& reader, int timeoutSeconds) {
    QDeadlineTimer deadline(static_cast<qint64>(timeoutSeconds) * 1000);
    Progress("Waiting for a card in " + reader.ReaderName + " ...");
    reader.UpdateStatus();
    while (!HasCard(reader) && !deadline.hasExpired()) {
        QThread::msleep(100);
        reader.UpdateStatus();
    }
    return HasCard(reader);
}

ExchangeFunction ReaderExchange(TPCSCReader& reader) {
    return [&reader](const std::string& command) {
        scard::Result ignored = scard::S_SUCCESS; // a failure shows in the answer
        return ExchangeWithReader(reader, command, ignored);
    };
}

ReadExit ReadCard(TPCSCReader& reader, const CommandLine& line) {
    if (reader.Connect(scard::SHARE_SHARED) != scard::S_SUCCESS) {
        return Fail(ReadExit::Incomplete,
                    "The card in " + reader.ReaderName + " could not be connected to.");
    }
    const ExchangeFunction exchange = ReaderExchange(reader);
    const int type = DetectCardType(exchange);
    if (type != kThaiIdCard) {
        return Fail(ReadExit::NotThaiCard,
                    "The card in " + reader.ReaderName + " is not a Thai national ID card" +
                        (type == kUnknownCard ? std::string(".")
                                              : std::string(": ") + kCardTypes[type].Name));
    }
    Progress("Reading the card's data ...");
    QThread::msleep(kWaitBeforeDataMs);
    GetResponseForm form;
    FieldsRead fields = ReadCardFields(exchange, form);
    if (!fields.Complete) {
        EndProgress();
        return Fail(ReadExit::Incomplete, "The card could not be read completely.");
    }
    CardRead read;
    read.Record = std::move(fields.Record);
    CompleteRecord(read.Record,
                   ReadMoment{CurrentDate(), CurrentTimeText(), AgeMode::YearsAndMonths, {}});
    read.PhotoWanted = true;
    QThread::msleep(kWaitBeforePhotoMs);
    const PhotoRead photo = ReadPhotoBytes(exchange, form, [](int piece) {
        Progress("Reading the photo, piece " + std::to_string(piece) + " of " +
                 std::to_string(kPhotoPieces) + " ...");
    });
    EndProgress();
    if (!photo.Complete) {
        return Fail(ReadExit::Incomplete, "The picture could not be read completely.");
    }
    read.Photo = photo.Bytes;
    reader.Disconnect(scard::LEAVE_CARD);
    if (line.PhotoFile) {
        if (const std::error_code error = WriteWholeFile(*line.PhotoFile, read.Photo)) {
            return Fail(ReadExit::PhotoNotSaved, "The photo could not be saved as " +
                                                     line.PhotoFile->string() + ": " +
                                                     error.message() + ".");
        }
    }
    const QByteArray json = QJsonDocument(CardJson(read, true)).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
    return ReadExit::Done;
}

} // namespace

ReadExit RunCommandLineRead(const CommandLine& line) {
    if (!line.Error.empty()) {
        return Fail(ReadExit::CommandLine, line.Error);
    }
    QtUiThread uiThread;
    TPCSC pcsc(uiThread);
    if (!pcsc.Valid) {
        return Fail(ReadExit::NoPcscService, "The PC/SC service (pcscd) cannot be reached.");
    }
    std::vector<std::string> names;
    pcsc.ListReaderNames(names);
    if (names.empty()) {
        return Fail(ReadExit::NoReader, "No card reader is connected.");
    }
    const std::string name = line.Reader.empty() ? names.front() : line.Reader;
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        return Fail(ReadExit::NoReader, "There is no reader named \"" + name + "\".");
    }
    TPCSCReader reader(name, *pcsc.Raw);
    if (!WaitForCard(reader, line.TimeoutSeconds)) {
        EndProgress();
        return Fail(ReadExit::NoCard, "No card came into " + name + " within " +
                                          std::to_string(line.TimeoutSeconds) + " seconds.");
    }
    return ReadCard(reader, line);
}
