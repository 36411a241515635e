#include "reading/reading_engine.h"

#include "card/card_transaction.h"
#include "card/citizen_number.h"
#include "output/jpeg_image.h"
#include "output/log_line.h"
#include "output/privacy_check.h"
#include "output/result_display.h"
#include "reading/read_records.h"
#include "reading/temporary_photo.h"
#include "settings/service_settings.h"
#include "settings/template_store.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

const ReadFailure kDataIncomplete{ReadFault::DataIncomplete,
                                  "The card could not be read completely."};
const ReadFailure kPhotoIncomplete{ReadFault::PhotoIncomplete,
                                   "The picture could not be read completely."};
const std::string kWaitingForHeldCard =
    "Another program holds the card: waiting for it to let the card go.";
const std::string kServiceStopped = "PC/SC service stopped; waiting for it.";
const std::string kServiceNotRunning = "PC/SC service is not running; waiting for it.";
const std::string kServiceBack = "PC/SC service is back.";
// An answer that gives data or says that data waits.
bool IsReadyAnswer(const ApduAnswer& answer) {
    return !answer.Failed &&
           (answer.StatusWord == 0x9000 || (answer.StatusWord & 0xFF00) == 0x6100);
}

// How often, and how far apart, the card-type check is tried while the card
// does not answer: about two of the service's polls of a reader.
constexpr int kCardTypeTries = 4;
constexpr int kCardSettleMs = 300;
// How often the card thread's calls are looked at while it has work.
constexpr int kWatchIntervalMs = 250;

// The stage's exchanges run while the card is held for this program alone;
// why it could not be held, when it could not (and then nothing ran).
std::optional<ReadFailure> WithCardHeld(CardSession& session,
                                        const std::function<void()>& exchanges) {
    const CardTransaction hold(session.Reader());
    if (!hold.Failure()) {
        exchanges();
    }
    return hold.Failure();
}

ExchangeFunction ExchangeOf(CardSession& session) {
    return [&session](const std::string& command) { return session.Exchange(command); };
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// What the card thread found in a stage, handed back to the engine.
struct ReadingEngine::CardTypeOutcome {
    scard::Result Connection = scard::S_SUCCESS;
    int Type = kUnknownCard;
    bool Failed = false;   // an exchange failed, or the card could not be held
    bool Released = false; // the connection was closed for another try
};

struct ReadingEngine::DataOutcome {
    FieldsRead Fields;
    std::optional<ReadFailure> Unheld;
    bool NotReady = false; // a quick read's first command was not answered
};

struct ReadingEngine::PhotoOutcome {
    PhotoRead Photo;
    std::optional<ReadFailure> Unheld;
};

ReadingEngine::ReadingEngine(std::filesystem::path settingsFile, ReadHost& host,
                             const std::string& pcscLibrary)
    : SettingsFile(std::move(settingsFile)), Host(host),
      Pcsc(std::make_unique<TPCSC>(UiThread, pcscLibrary)), Card(NewCardThread()),
      Pinned(ReadMainSettings(SettingsFile, {}).Value.READER) {
    Watchdog.setInterval(kWatchIntervalMs);
    connect(&Watchdog, &QTimer::timeout, this, &ReadingEngine::WatchCardThread);
    // Precise: a coarse timer may fire 5 % late, and every read waits on both.
    for (QTimer* timer : {&Timer1, &Timer2}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&Timer1, &QTimer::timeout, this, &ReadingEngine::ReadData);
    connect(&Timer2, &QTimer::timeout, this, &ReadingEngine::ReadPhoto);
}

void ReadingEngine::StartWait(ReadStage stage, int milliseconds) {
    emit Waiting(stage, milliseconds);
    (stage == ReadStage::Data ? Timer1 : Timer2).start(milliseconds);
}

ReadingEngine::~ReadingEngine() {
    // The card thread goes first: it tells nothing more once it is told to
    // end. The delivery goes before the component whose queue it serves.
    Card.reset();
    Delivery.reset();
    Pcsc.reset();
}

std::unique_ptr<CardThread> ReadingEngine::NewCardThread() {
    return std::make_unique<CardThread>(Pcsc->Library(), UiThread,
                                        [this](const std::string& line) { SayInLog(line); });
}

void ReadingEngine::SayInLog(const std::string& line) {
    emit Log(Text(line));
}

void ReadingEngine::Start() {
    if (Delivery) {
        return;
    }
    if (Pcsc->ServiceAnswers()) {
        SayInLog("Windows Smartcard Service Ready.");
    } else {
        SayInLog("ERROR! Smartcard Service not found.");
        if (!Pcsc->LibraryLoaded()) {
            return;
        }
        // The service may start later (a reader plugged in on Windows, pcscd
        // started or upgraded on Linux): the monitor waits for it.
        TellService(false, kServiceNotRunning);
    }
    for (const std::string& warning :
         PrivacyWarnings(Host.Choices().DataFolder, SettingsFile,
                         ReadServiceSettings(SettingsFile).Value.HoldsAToken())) {
        SayInLog(warning);
    }
    ConnectComponent();
    Delivery = std::make_unique<QtEventDelivery>(*Pcsc);
    Pcsc->Start();
}

void ReadingEngine::ConnectComponent() {
    Pcsc->OnReaderFound = [this](TPCSC&, const std::string& name) { OnReaderFound(name); };
    Pcsc->OnReaderRemoved = [this](TPCSC&, const std::string& name) { OnReaderRemoved(name); };
    Pcsc->OnReaderStateChange = [this](TPCSC& sender, const std::string& name) {
        if (sender.ReaderByName(name) != nullptr) {
            emit ReaderStateChanged(Text(name));
        }
    };
    Pcsc->OnCardInsert = [this](TPCSC&, const std::string& name, const Bytes& atr) {
        OnCardInsert(name, atr);
    };
    Pcsc->OnCardRemove = [this](TPCSC&, const std::string& name) { OnCardRemove(name); };
    Pcsc->OnCardError = [this](TPCSC&, const std::string& name) { emit CardError(Text(name)); };
    Pcsc->OnServiceLost = [this](TPCSC&) { OnServiceLost(); };
    Pcsc->OnServiceBack = [this](TPCSC&) { TellService(true, kServiceBack); };
}

// The card thread's connection went with the service: its handle is let go,
// so that the next card is connected anew.
void ReadingEngine::OnServiceLost() {
    RunCardWork(PendingWork::None, [](CardThread::Work& work) { work.Session.Release(); });
    TellService(false, kServiceStopped);
}

void ReadingEngine::TellService(bool answers, const std::string& line) {
    SayInLog(line);
    emit ServiceChanged(answers, Text(line));
}

void ReadingEngine::OnReaderFound(const std::string& name) {
    emit ReaderAdded(Text(name));
}

void ReadingEngine::OnReaderRemoved(const std::string& name) {
    if (Connected == name) {
        Connected.clear();
    }
    emit ReaderRemoved(Text(name));
}

// A card that arrives is read in its reader, unless another reader is pinned.
void ReadingEngine::OnCardInsert(const std::string& name, const Bytes& atr) {
    if (Pcsc->ReaderByName(name) == nullptr || atr.empty()) {
        return;
    }
    emit CardInserted(Text(name), Text(BytesToHex(atr)));
    if (Host.ReadsOnInsertion() && IsPinned(name)) {
        StartReadOf(name);
    }
}

// A card pulled closes the connection, but only its own: a card pulled from
// another reader leaves an open connection (and the read under way on it)
// alone.
void ReadingEngine::OnCardRemove(const std::string& name) {
    emit CardRemoved(Text(name));
    if (Connected.empty() || Connected == name) {
        CloseConnection();
    }
}

QStringList ReadingEngine::ReaderNames() const {
    QStringList names;
    for (const std::string& name : Pcsc->ReaderNames()) {
        names.append(Text(name));
    }
    return names;
}

scard::Result ReadingEngine::ListReadersNow(std::vector<std::string>& names) {
    return Pcsc->ListReaderNames(names);
}

void ReadingEngine::PinReader(std::string namePart) {
    Pinned = std::move(namePart);
}

void ReadingEngine::ChooseReader(std::string name) {
    Chosen = std::move(name);
}

bool ReadingEngine::IsPinned(const std::string& reader) const {
    return Pinned.empty() || ReaderToRead() == reader;
}

std::string ReadingEngine::ReaderToRead() const {
    const std::vector<std::string> names = Pcsc->ReaderNames();
    if (!Pinned.empty()) {
        if (Contains(names, Pinned)) {
            return Pinned;
        }
        const auto holding = std::find_if(names.begin(), names.end(), [this](const auto& name) {
            return name.find(Pinned) != std::string::npos;
        });
        return holding == names.end() ? std::string() : *holding;
    }
    if (!Chosen.empty() && Contains(names, Chosen)) {
        return Chosen;
    }
    const auto withCard =
        std::find_if(names.begin(), names.end(), [this](const auto& name) { return CardIn(name); });
    if (withCard != names.end()) {
        return *withCard;
    }
    return names.empty() ? std::string() : names.front();
}

std::string ReadingEngine::ReaderBeingRead() const {
    if (Reading) {
        return ReadReader;
    }
    return Connected.empty() ? ReaderToRead() : Connected;
}

bool ReadingEngine::Concerns(const std::string& reader) const {
    return reader == ReaderBeingRead() ||
           (Host.ReadsOnInsertion() && IsPinned(reader) && CanRead(reader));
}

bool ReadingEngine::ConnectedTo(const std::string& reader) const {
    return Connected == reader && Pcsc->ReaderByName(reader) != nullptr;
}

// The connection is marked at once, before the card thread opens it: the
// reader's poll must not take the card's return to "available", once the
// connection closes, for a new card.
void ReadingEngine::MarkConnection(const std::string& reader) {
    if (!Connected.empty()) {
        if (TPCSCReader* previous = Pcsc->ReaderByName(Connected)) {
            previous->OwnConnection = false;
        }
    }
    Connected = reader;
    if (TPCSCReader* current = Pcsc->ReaderByName(reader)) {
        current->OwnConnection = true;
    }
}

void ReadingEngine::ConnectShared() {
    const std::string reader = ReaderBeingRead();
    if (Pcsc->ReaderByName(reader) == nullptr) {
        return;
    }
    MarkConnection(reader);
    emit ConnectionChanged();
    RunCardWork(PendingWork::None, [this, reader](CardThread::Work& work) {
        work.Session.Use(reader);
        const scard::Result result = work.Session.ConnectShared();
        work.Reply([this, reader, result] {
            if (result != scard::S_SUCCESS && Connected == reader) {
                MarkConnection({});
            }
            emit ConnectionChanged();
        });
    });
}

void ReadingEngine::CloseConnection() {
    if (Pcsc->ReaderByName(ReaderBeingRead()) == nullptr) {
        return;
    }
    MarkConnection({});
    emit ConnectionChanged();
    RunCardWork(PendingWork::None, [](CardThread::Work& work) { work.Session.CloseConnection(); });
}

void ReadingEngine::Transmit(const std::string& commandText) {
    RunCardWork(PendingWork::None, [this, commandText](CardThread::Work& work) {
        work.Session.Transmit(commandText);
        work.Reply([this] { emit ConnectionChanged(); });
    });
}

void ReadingEngine::RunCardWork(PendingWork pending, CardThread::Job job) {
    if (pending != PendingWork::None) {
        Pending = pending;
    }
    Card->Run(std::move(job));
    if (!Watchdog.isActive()) {
        Watchdog.start();
    }
}

void ReadingEngine::WatchCardThread() {
    if (Card->CallLasted() >= kNoAnswerDeadline) {
        ReaderDoesNotAnswer();
    } else if (!Card->Busy()) {
        Watchdog.stop();
    }
}

// A call into the reader that never came back: the card thread is let go
// with it, and the read waiting on it ends in words. The next card thread
// serves the next read.
void ReadingEngine::ReaderDoesNotAnswer() {
    Watchdog.stop();
    const std::string reader = Connected.empty() ? ReadReader : Connected;
    Card = NewCardThread();
    MarkConnection({});
    const ReadFailure silent{
        ReadFault::ReaderSilent,
        "The reader does not answer: " + reader + " gave no answer for " +
            std::to_string(kNoAnswerDeadline.count() / 1000) +
            " seconds. Take the card out, and unplug the reader if it goes on."};
    SayInLog(silent.Reason);
    const PendingWork pending = std::exchange(Pending, PendingWork::None);
    if (Reading && pending == PendingWork::Photo && Current) {
        StopPhotoStage(Current, silent);
    } else if (Reading && pending != PendingWork::None) {
        if (pending == PendingWork::Data) {
            emit StageEnded(ReadStage::Data);
        }
        FinishBeforeData(ReadEnd::NoAnswer, silent,
                         pending == PendingWork::Data ? kThaiIdCard : kUnknownCard);
    }
    emit ConnectionChanged();
}

// The stage's lines when it ended incomplete; its reason for the read.
ReadFailure ReadingEngine::LogIncomplete(const std::optional<ReadFailure>& unheld,
                                         const ReadFailure& incomplete) {
    if (unheld) {
        SayInLog(unheld->Reason);
    }
    SayInLog(incomplete.Reason);
    return unheld.value_or(incomplete);
}

bool ReadingEngine::CardIn(const std::string& reader) const {
    const TPCSCReader* found = Pcsc->ReaderByName(reader);
    return found != nullptr && HoldsCard(found->State);
}

QString ReadingEngine::AtrOf(const std::string& reader) const {
    const TPCSCReader* found = Pcsc->ReaderByName(reader);
    return found != nullptr && found->AtrValid && CardIn(reader) ? Text(BytesToHex(found->Atr))
                                                                 : QString();
}

bool ReadingEngine::CanRead(const std::string& reader) const {
    return !Reading && CardIn(reader) && Connected != reader;
}

bool ReadingEngine::CanStartRead() const {
    return CanRead(ReaderToRead());
}

bool ReadingEngine::RequestRead() {
    if (!CanStartRead()) {
        return false;
    }
    QTimer::singleShot(0, this, qOverload<>(&ReadingEngine::StartRead));
    return true;
}

bool ReadingEngine::StartRead() {
    return StartReadOf(ReaderToRead());
}

bool ReadingEngine::StartReadOf(const std::string& reader) {
    if (!CanRead(reader)) {
        return false;
    }
    Choices = Host.Choices();
    ReadReader = reader;
    emit ReadStarted(Text(reader));
    BeginRead();
    RunCardWork(PendingWork::None, [this, reader](CardThread::Work& work) {
        work.Session.Use(reader);
        work.Session.Reader()->HeldCard.Renew(HeldCardAllowance::kRead, [&work, this, reader] {
            work.Reply([this, reader] {
                SayInLog(kWaitingForHeldCard);
                emit WaitingForHeldCard(Text(reader));
            });
        });
    });
    CheckCardType(kCardTypeTries);
    return true;
}

// A card that has only just arrived may not answer yet: the service reports
// it with its answer to reset a moment before its first command goes
// through, and a card swapped quickly may first be reported with the answer
// of the one before. While an exchange of a check that found no type fails,
// the check runs again a little later on a new connection, a few times;
// after the last it ends the read with no connection left open. The card is
// then left alone until it is put in again.
void ReadingEngine::CheckCardType(int triesLeft) {
    MarkConnection(ReadReader);
    emit ConnectionChanged();
    RunCardWork(PendingWork::CardType, [this, triesLeft](CardThread::Work& work) {
        CardTypeOutcome outcome;
        outcome.Connection = work.Session.ConnectShared();
        if (outcome.Connection != scard::E_SHARING_VIOLATION) {
            outcome.Failed =
                WithCardHeld(work.Session,
                             [&work, &outcome] {
                                 outcome.Type = DetectCardType([&](const std::string& command) {
                                     ApduAnswer answer = work.Session.Exchange(command);
                                     outcome.Failed = outcome.Failed || answer.Failed;
                                     return answer;
                                 });
                             })
                    .has_value() ||
                outcome.Failed;
            if (outcome.Type == kUnknownCard && outcome.Failed) {
                work.Session.Release();
                outcome.Released = true;
            }
        }
        work.Reply([this, outcome, triesLeft] { CardTypeChecked(outcome, triesLeft); });
    });
}

void ReadingEngine::CardTypeChecked(const CardTypeOutcome& outcome, int triesLeft) {
    Pending = PendingWork::None;
    if (!Reading) {
        return;
    }
    if (outcome.Connection != scard::S_SUCCESS || outcome.Released) {
        MarkConnection({});
        emit ConnectionChanged();
    }
    if (outcome.Connection == scard::E_SHARING_VIOLATION) {
        // Trying again would only wait as long again.
        SayInLog(kCardHeldElsewhere);
        FinishBeforeData(ReadEnd::Incomplete, {ReadFault::CardHeldElsewhere, kCardHeldElsewhere},
                         kUnknownCard);
        return;
    }
    if (outcome.Released && triesLeft > 1) {
        RetryCardType(triesLeft - 1);
        return;
    }
    if (outcome.Released && !CardIn(ReadReader)) {
        EndCardTypeCheckOfCardGone();
        return;
    }
    EndCardTypeCheck(outcome.Type);
}

void ReadingEngine::RetryCardType(int triesLeft) {
    QTimer::singleShot(kCardSettleMs, this, [this, triesLeft] {
        if (!Reading) {
            return;
        }
        if (CardIn(ReadReader)) {
            CheckCardType(triesLeft);
        } else if (triesLeft > 1) {
            RetryCardType(triesLeft - 1);
        } else {
            EndCardTypeCheckOfCardGone();
        }
    });
}

// Exchanges that failed as the card or its reader went away say nothing of
// the card's type: the read is incomplete, not one of an unknown card.
void ReadingEngine::EndCardTypeCheckOfCardGone() {
    ReadFailure failure = LogIncomplete(std::nullopt, kDataIncomplete);
    FinishBeforeData(ReadEnd::Incomplete, std::move(failure), kUnknownCard);
}

void ReadingEngine::EndCardTypeCheck(int type) {
    emit CardTypeFound(type);
    if (type == kUnknownCard) {
        FinishBeforeData(ReadEnd::NotThaiCard,
                         {ReadFault::UnknownCard, "The card is of no known type."}, type);
    } else if (type != kThaiIdCard) {
        FinishBeforeData(
            ReadEnd::NotThaiCard,
            {ReadFault::OtherCardType,
             std::string("The card is not a Thai national ID card: ") + kCardTypes[type].Name},
            type);
        emit CardRefused(QString::fromUtf8(kCardTypes[type].Name));
    } else {
        StartWait(ReadStage::Data, Choices.Quick ? 0 : Waits.BeforeDataMs);
    }
}

// From here until Finish no other read starts: insertions wait in the event
// list. Typing runs the event loop (the clipboard is served from it), so
// without this a card swapped in meanwhile would start its read between the
// keys of the one being typed.
void ReadingEngine::BeginRead() {
    Reading = true;
    QuickReadRetried = false;
    ResponseForm = std::make_shared<GetResponseForm>();
    Current = nullptr;
    Pcsc->HoldInsertions(true);
}

void ReadingEngine::Finish(const CardReadPtr& read) {
    Reading = false;
    Current = nullptr;
    Pending = PendingWork::None;
    Pcsc->HoldInsertions(false);
    emit ReadFinished(read);
}

void ReadingEngine::FinishBeforeData(ReadEnd end, ReadFailure failure, int type,
                                     ThaiNationalID record) {
    emit EndedBeforeData(CardIn(ReadReader));
    auto read = std::make_shared<CardRead>();
    read->End = end;
    read->Fault = failure.Fault;
    read->Reason = std::move(failure.Reason);
    read->CardType = type;
    read->Reader = ReadReader;
    read->Record = std::move(record);
    Finish(read);
}

void ReadingEngine::ReadData() {
    if (!Reading) {
        return;
    }
    emit StageStarted(ReadStage::Data);
    std::string templateText = LoadFillFormTemplate(SettingsFile, Choices.TemplateNumber).Value;
    SayInLog("Step 2 Read card information.");
    // In a quick read, a first command that fails or is refused means a card
    // not ready yet: nothing more is sent, and the stage is tried again
    // after the usual wait.
    const bool quick = Choices.Quick && !QuickReadRetried;
    RunCardWork(PendingWork::Data, [this, quick, form = ResponseForm,
                                    templateText =
                                        std::move(templateText)](CardThread::Work& work) mutable {
        DataOutcome outcome;
        const ExchangeFunction exchange = [&](const std::string& command) {
            if (outcome.NotReady) {
                return ApduAnswer(); // failed, not sent
            }
            const auto* read = std::find(kReadCommands.begin(), kReadCommands.end(), command);
            if (read != kReadCommands.end()) {
                const int step = static_cast<int>(read - kReadCommands.begin()) + 1;
                work.Reply([this, step] {
                    emit ReadProgress(QStringLiteral("data"), step,
                                      static_cast<int>(kReadCommands.size()));
                });
            }
            ApduAnswer answer = work.Session.Exchange(command);
            outcome.NotReady = quick && read == kReadCommands.begin() && !IsReadyAnswer(answer);
            return answer;
        };
        outcome.Unheld =
            WithCardHeld(work.Session, [&] { outcome.Fields = ReadCardFields(exchange, *form); });
        work.Reply([this, outcome = std::move(outcome), templateText = std::move(templateText)] {
            DataStageRead(outcome, templateText);
        });
    });
}

void ReadingEngine::DataStageRead(DataOutcome outcome, std::string templateText) {
    Pending = PendingWork::None;
    if (!Reading) {
        return;
    }
    if (!outcome.Unheld && outcome.NotReady) {
        // The card was not ready yet: it gets the usual wait, once.
        QuickReadRetried = true;
        SayInLog("The card is not ready yet: it is read again in a moment.");
        emit StageEnded(ReadStage::Data);
        StartWait(ReadStage::Data, Waits.BeforeDataMs);
        return;
    }
    if (outcome.Unheld || !outcome.Fields.Complete) {
        // Half a card is no record of anyone: nothing is shown, saved or typed.
        ReadFailure failure = LogIncomplete(outcome.Unheld, kDataIncomplete);
        emit StageEnded(ReadStage::Data);
        FinishBeforeData(ReadEnd::Incomplete, std::move(failure), kThaiIdCard,
                         std::move(outcome.Fields.Record));
        return;
    }
    if (!HasValidCheckDigit(outcome.Fields.Record.CID)) {
        SayInLog("The check digit of the identification number " + outcome.Fields.Record.CID +
                 " does not match: the number is shown and saved as read.");
    }
    const CardReadPtr read =
        CompleteRead(std::move(outcome.Fields.Record), std::move(templateText));
    Current = read;
    emit DataRead(read);
    if (read->PhotoWanted) {
        StartWait(ReadStage::Photo, Choices.Quick ? 0 : Waits.BeforePhotoMs);
    } else {
        Host.Type(read, Choices);
    }
    emit StageEnded(ReadStage::Data);
    if (Choices.AutoSave) {
        WriteLogRecord(*read);
    }
    if (!read->PhotoWanted) {
        Finish(read);
    }
}

// The read of the card's data completed with the values of this moment: ages,
// date and time stamps, custom texts, and the log line built from them.
CardReadPtr ReadingEngine::CompleteRead(ThaiNationalID record, std::string templateText) const {
    CompleteRecord(record, ReadMoment{Clock.Today(), Clock.Time(), Choices.Ages, Choices.Custom});
    auto read = std::make_shared<CardRead>();
    read->CardType = kThaiIdCard;
    read->Reader = ReadReader;
    read->Record = std::move(record);
    read->TemplateText = std::move(templateText);
    read->PhotoWanted = Choices.Photo;
    read->LogLine = BuildLogLine(*read);
    return read;
}

std::string ReadingEngine::BuildLogLine(const CardRead& read) const {
    LogLineSettings settings;
    settings.Styles = Choices.Options.Styles();
    settings.Separator = Choices.Options.FieldSeparator();
    settings.DataFolder = Choices.DataFolder;
    if (Choices.Options.LOGSTYLE == 1) {
        return buildTemplateLogLine(read.TemplateText, read.Record, settings);
    }
    return buildLogLine(read.Record, settings, read.PhotoWanted);
}

void ReadingEngine::WriteLogRecord(const CardRead& read) {
    SayFileFailure(AppendLogRecord(Choices.DataFolder, read, Choices.Options.LOGSTYLE));
}

void ReadingEngine::SayFileFailure(const FileOutcome& failed) {
    if (failed) {
        emit FileError(Text(failed->Message));
    }
}

void ReadingEngine::ReadPhoto() {
    if (!Reading || !Current) {
        return;
    }
    emit StageStarted(ReadStage::Photo);
    SayInLog("Step 3 Read the picture.");
    RunCardWork(PendingWork::Photo, [this, form = ResponseForm](CardThread::Work& work) {
        PhotoOutcome outcome;
        outcome.Unheld = WithCardHeld(work.Session, [&] {
            outcome.Photo = ReadPhotoBytes(ExchangeOf(work.Session), *form, [&](int piece) {
                work.Reply([this, piece] {
                    emit ReadProgress(QStringLiteral("photo"), piece, kPhotoPieces);
                });
            });
        });
        work.Reply([this, outcome = std::move(outcome)] { PhotoStageRead(outcome); });
    });
}

void ReadingEngine::PhotoStageRead(PhotoOutcome outcome) {
    Pending = PendingWork::None;
    if (!Reading || !Current) {
        return;
    }
    const CardReadPtr read = Current;
    if (outcome.Unheld || !outcome.Photo.Complete) {
        StopPhotoStage(read, LogIncomplete(outcome.Unheld, kPhotoIncomplete));
        return;
    }
    const std::string& bytes = outcome.Photo.Bytes;
    const CardReadPtr withPhoto = WithPhoto(read, bytes);
    if (Choices.TemporaryPhoto) {
        if (const FileOutcome failed = WriteTemporaryPhoto(bytes)) {
            SayFileFailure(failed);
            StopPhotoStage(withPhoto, {ReadFault::PhotoNotWritten,
                                       "The picture could not be written: " + failed->Message});
            return;
        }
    }
    const JpegResult image = DecodeJpeg(bytes);
    if (!image.Value) {
        ReadFailure undecoded{ReadFault::PhotoNotDecoded,
                              "Picture error: " + image.Error.toStdString()};
        SayInLog(undecoded.Reason);
        StopPhotoStage(withPhoto, std::move(undecoded));
        return;
    }
    emit PhotoReady(withPhoto, *image.Value);
    if (Choices.AutoSave) {
        SayFileFailure(SavePhotoCopy(Choices.DataFolder, *withPhoto));
    }
    emit StageEnded(ReadStage::Photo);
    Host.Type(withPhoto, Choices);
    Finish(withPhoto);
}

void ReadingEngine::StopPhotoStage(const CardReadPtr& read, ReadFailure failure) {
    emit StageEnded(ReadStage::Photo);
    Finish(Ended(read, ReadEnd::Incomplete, std::move(failure)));
}
