#pragma once

#include "card/card_read.h"
#include "card/card_session.h"
#include "card/reading_sequence.h"
#include "pcsc/component.h"
#include "pcsc/qt_ui_thread.h"
#include "reading/card_thread.h"
#include "reading/read_choices.h"
#include "reading/read_clock.h"
#include "reading/read_host.h"
#include "settings/settings_file_error.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The two stages of a read that wait first: its data and its photo.
enum class ReadStage { Data, Photo };

// The one reading path of the program, without any widget: the smart-card
// component with its monitor and event delivery, the card session, the hold
// of insertions while a read runs, the card-type check, the data and photo
// stages, the temporary photo, its copy beside the log and the log record.
// A read produces one CardRead value, handed to every observer when it ends.
// Every reader is read: a card that arrives is read in its own reader, and
// a read asked for goes to the reader ReaderToRead names. The card work runs
// on the engine's card thread; the engine itself and its signals live on
// the thread that made it.
//
// The main window, the read from the command line and the local service
// observe it through its signals; its host (one per program) gives the
// user's choices, the waits between the stages and the typing.
class ReadingEngine : public QObject {
    Q_OBJECT

public:
    ReadingEngine(std::filesystem::path settingsFile, ReadHost& host,
                  const std::string& pcscLibrary = TPCSCRaw::DefaultLibraryName());
    ~ReadingEngine() override;

    // The PC/SC library loaded: the service can be waited for.
    bool HasPcscLibrary() const { return Pcsc->LibraryLoaded(); }
    // Whether the PC/SC service answered when it was last asked.
    bool ServiceAnswers() const { return Pcsc->ServiceAnswers(); }
    // Starts watching the readers, and the service while it does not run;
    // says in the log whether it could.
    void Start();
    // Reads the card in the reader ReaderToRead names, now. False, and
    // nothing happens, while a read runs or when that reader holds no card
    // ready to read.
    bool StartRead();
    // The same, started from the event loop as a click would be: a caller in
    // the middle of its own work is not re-entered by the read.
    bool RequestRead();
    bool CanStartRead() const;
    // From the start of a read to the end of its typing and log record.
    bool IsReading() const { return Reading; }

    // The readers as the monitor last saw them.
    QStringList ReaderNames() const;
    // The readers the PC/SC service lists now; a failure is told apart from
    // an empty list.
    scard::Result ListReadersNow(std::vector<std::string>& names);
    // Only the reader whose name holds this text is read (the first such
    // in the list; an exact name wins); empty: any reader. The settings
    // file's READER until then.
    void PinReader(std::string namePart);
    // The reader the user picked in the window's list; empty: none.
    void ChooseReader(std::string name);
    // Where a read asked for goes: the pinned reader; else the chosen one;
    // else the first that holds a card; else the first listed. Empty when
    // there is none.
    std::string ReaderToRead() const;
    // The reader of the read under way or of the open connection, else the
    // one a read asked for would go to.
    std::string ReaderBeingRead() const;
    // Whether a card event of the reader concerns the reader being read, or
    // a read that the card's arrival is about to start.
    bool Concerns(const std::string& reader) const;
    // The reader is listed and holds a card.
    bool CardIn(const std::string& reader) const;
    // The answer to reset of the card in the reader, as hex text; empty
    // without one.
    QString AtrOf(const std::string& reader) const;
    // The moment a read is stamped with, and the waits before its stages;
    // tests set their own.
    void SetClock(ReadClock clock) { Clock = std::move(clock); }
    void SetWaits(ReadWaits waits) { Waits = waits; }
    // The connection to the reader being read, with its line in the log.
    void ConnectShared();
    void CloseConnection();
    // The console: a command sent to the connected card, told in the log.
    void Transmit(const std::string& commandText);
    // The program holds a connection to this listed reader, or is about to.
    bool ConnectedTo(const std::string& reader) const;

    // How long a call into the PC/SC library may go unanswered before the
    // read ends without it.
    static constexpr std::chrono::milliseconds kNoAnswerDeadline{5000};

signals:
    void ReaderAdded(const QString& reader);
    void ReaderRemoved(const QString& reader);
    void ReaderStateChanged(const QString& reader);
    void CardInserted(const QString& reader, const QString& atr);
    void CardRemoved(const QString& reader);
    void CardError(const QString& reader);
    // The card connection was opened or closed.
    void ConnectionChanged();
    void ReadStarted(const QString& reader);
    // The index of the card's type in kCardTypes, or kUnknownCard.
    void CardTypeFound(int type);
    // A stage begins or has ended, on every path.
    // The wait before a stage has begun.
    void Waiting(ReadStage stage, int milliseconds);
    void StageStarted(ReadStage stage);
    void StageEnded(ReadStage stage);
    // The stage ("data" or "photo") and the step about to run, of so many.
    void ReadProgress(const QString& stage, int step, int of);
    // Another program holds the card: the read waits for it a while.
    void WaitingForHeldCard(const QString& reader);
    // The read's data with its values of this moment, before the photo.
    void DataRead(CardReadPtr read);
    // The read with its photo, and the photo as a picture.
    void PhotoReady(CardReadPtr read, const QImage& picture);
    // A read ended before any of its data could be shown; whether a card is
    // still in the reader.
    void EndedBeforeData(bool cardIn);
    // Every read that has ended, however it ended, once its typing and log
    // record are done.
    void ReadFinished(CardReadPtr read);
    // After the end of the read of a card of a known type that is no Thai ID
    // card: its type in words.
    void CardRefused(const QString& typeName);
    // A line for the log panel.
    void Log(const QString& line);
    // The PC/SC service stopped (or does not run at the start), or answers
    // again; the line said in the log.
    void ServiceChanged(bool answers, const QString& line);
    // A file of the read that could not be written, in words: the log
    // record, the photo copy or the temporary photo. Every consumer hears
    // this one signal; the engine says it nowhere else.
    void FileError(const QString& message);

private:
    // The card-thread work a read waits on, for ending it when the reader
    // does not answer.
    enum class PendingWork { None, CardType, Data, Photo };
    struct CardTypeOutcome;
    struct DataOutcome;
    struct PhotoOutcome;

    void ConnectComponent();
    void OnReaderFound(const std::string& name);
    void OnReaderRemoved(const std::string& name);
    void OnCardInsert(const std::string& name, const Bytes& atr);
    void OnCardRemove(const std::string& name);
    void OnServiceLost();
    void TellService(bool answers, const std::string& line);
    bool CanRead(const std::string& reader) const;
    bool IsPinned(const std::string& reader) const;
    bool StartReadOf(const std::string& reader);
    void RunCardWork(PendingWork pending, CardThread::Job job);
    void MarkConnection(const std::string& reader);
    void CheckCardType(int triesLeft);
    void CardTypeChecked(const CardTypeOutcome& outcome, int triesLeft);
    void RetryCardType(int triesLeft);
    void EndCardTypeCheck(int type);
    void EndCardTypeCheckOfCardGone();
    // Waits before the stage (Timer1 before the data, Timer2 before the
    // photo), then reads it.
    void StartWait(ReadStage stage, int milliseconds);
    void ReadData();
    void ReadPhoto();
    void DataStageRead(DataOutcome outcome, std::string templateText);
    void PhotoStageRead(PhotoOutcome outcome);
    void BeginRead();
    void Finish(const CardReadPtr& read);
    void FinishBeforeData(ReadEnd end, ReadFailure failure, int type, ThaiNationalID record = {});
    void StopPhotoStage(const CardReadPtr& read, ReadFailure failure);
    void WatchCardThread();
    void ReaderDoesNotAnswer();
    std::unique_ptr<CardThread> NewCardThread();
    ReadFailure LogIncomplete(const std::optional<ReadFailure>& unheld,
                              const ReadFailure& incomplete);
    CardReadPtr CompleteRead(ThaiNationalID record, std::string templateText) const;
    std::string BuildLogLine(const CardRead& read) const;
    void WriteLogRecord(const CardRead& read);
    void SayFileFailure(const FileOutcome& failed);
    void SayInLog(const std::string& line);

    std::filesystem::path SettingsFile;
    ReadHost& Host;
    QtUiThread UiThread;
    std::unique_ptr<TPCSC> Pcsc;
    std::unique_ptr<QtEventDelivery> Delivery;
    std::unique_ptr<CardThread> Card;
    // Looks after the card thread's calls while it has work.
    QTimer Watchdog;
    QTimer Timer1;
    QTimer Timer2;
    ReadWaits Waits;
    std::string Pinned;
    PendingWork Pending = PendingWork::None;
    ReadClock Clock;
    std::string Chosen;
    // The reader the card thread holds a connection to, or is about to;
    // empty without one.
    std::string Connected;
    // The reader of the read under way, or of the last one.
    std::string ReadReader;
    // The read in progress.
    bool Reading = false;
    ReadChoices Choices;
    std::shared_ptr<GetResponseForm> ResponseForm;
    CardReadPtr Current;
    // The data stage was tried again for a quick read's card not ready yet.
    bool QuickReadRetried = false;
};