#include "reading/reading_engine.h"

#include "card/card_transaction.h"
#include "card/citizen_number.h"
#include "output/jpeg_image.h"
#include "output/log_file.h"
#include "output/log_line.h"
#include "output/log_paths.h"
#include "output/privacy_check.h"
#include "output/result_display.h"
#include "reading/temporary_photo.h"
#include "settings/service_settings.h"
#include "settings/template_store.h"
#include "settings/whole_file.h"

#include <QTimer>

#include <algorithm>

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

const std::string kDataIncomplete = "The card could not be read completely.";
const std::string kPhotoIncomplete = "The picture could not be read completely.";
// An answer that gives data or says that data waits.
bool IsReadyAnswer(const ApduAnswer& answer) {
    return !answer.Failed &&
           (answer.StatusWord == 0x9000 || (answer.StatusWord & 0xFF00) == 0x6100);
}

// How often, and how far apart, the card-type check is tried while the card
// does not answer: about two of the service's polls of a reader.
constexpr int kCardTypeTries = 4;
constexpr int kCardSettleMs = 300;

} // namespace

ReadingEngine::ReadingEngine(std::filesystem::path settingsFile, ReadHost& host,
                             const std::string& pcscLibrary)
    : SettingsFile(std::move(settingsFile)), Host(host),
      Pcsc(std::make_unique<TPCSC>(UiThread, pcscLibrary)),
      CardLink(std::make_unique<CardSession>(*Pcsc,
                                             [this](const std::string& line) { AddLog(line); })) {}

ReadingEngine::~ReadingEngine() {
    // The delivery goes before the component whose queue it serves.
    Delivery.reset();
    CardLink.reset();
    Pcsc.reset();
}

void ReadingEngine::AddLog(const std::string& line) {
    emit Log(Text(line));
}

void ReadingEngine::Start() {
    if (Delivery) {
        return;
    }
    if (!Pcsc->Valid) {
        AddLog("ERROR! Smartcard Service not found.");
        return;
    }
    AddLog("Windows Smartcard Service Ready.");
    for (const std::string& warning :
         PrivacyWarnings(Host.Choices().DataFolder, SettingsFile,
                         ReadServiceSettings(SettingsFile).Value.HoldsAToken())) {
        AddLog(warning);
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
}

void ReadingEngine::OnReaderFound(const std::string& name) {
    CardLink->SyncReaderList();
    emit ReaderAdded(Text(name));
}

void ReadingEngine::OnReaderRemoved(const std::string& name) {
    CardLink->SyncReaderList();
    emit ReaderRemoved(Text(name));
}

void ReadingEngine::OnCardInsert(const std::string& name, const Bytes& atr) {
    if (Pcsc->ReaderByName(name) == nullptr || atr.empty()) {
        return;
    }
    emit CardInserted(Text(name), Text(BytesToHex(atr)));
    if (Host.ReadsOnInsertion()) {
        StartRead();
    }
}

// A card pulled closes the connection, but only its own: a card pulled from
// another reader leaves an open connection to the session's reader (and the
// read under way on it) alone.
void ReadingEngine::OnCardRemove(const std::string& name) {
    const TPCSCReader* reader = CardLink->FirstReader();
    if (reader == nullptr || reader->ReaderName == name || !reader->IsConnected()) {
        Disconnect();
    }
    emit CardRemoved(Text(name));
}

QStringList ReadingEngine::ReaderNames() const {
    QStringList names;
    for (const std::string& name : CardLink->ReaderList) {
        names.append(Text(name));
    }
    return names;
}

scard::Result ReadingEngine::ConnectShared() {
    const scard::Result result = CardLink->ConnectShared();
    emit ConnectionChanged();
    return result;
}

void ReadingEngine::Disconnect() {
    CardLink->Disconnect();
    emit ConnectionChanged();
}

// The stage's exchanges run while the card is held for this program alone;
// why it could not be held, when it could not (and then nothing ran).
std::optional<std::string> ReadingEngine::WithCardHeld(const std::function<void()>& exchanges) {
    const CardTransaction hold(CardLink->FirstReader());
    if (!hold.Failure()) {
        exchanges();
    }
    return hold.Failure();
}

// The lines of a stage that ended incomplete; its reason for the read.
std::string ReadingEngine::LogIncomplete(const std::optional<std::string>& unheld,
                                         const std::string& incomplete) {
    if (unheld) {
        AddLog(*unheld);
    }
    AddLog(incomplete);
    return unheld.value_or(incomplete);
}

bool ReadingEngine::CanStartRead() const {
    return CardLink->CardReady() && !Reading;
}

bool ReadingEngine::RequestRead() {
    if (!CanStartRead()) {
        return false;
    }
    QTimer::singleShot(0, this, &ReadingEngine::StartRead);
    return true;
}

ExchangeFunction ReadingEngine::Exchange() {
    return [this](const std::string& command) { return CardLink->Exchange(command); };
}

// The exchanges of the data stage, each of the read commands told as a
// step. In a quick read, a first command that fails or is refused means a
// card not ready yet: nothing more is sent, and the stage is tried again
// after the usual wait.
ExchangeFunction ReadingEngine::DataStageExchange() {
    NotReadyForQuickRead = false;
    return [this](const std::string& command) {
        if (NotReadyForQuickRead) {
            return ApduAnswer(); // failed, not sent
        }
        const auto* read = std::find(kReadCommands.begin(), kReadCommands.end(), command);
        if (read != kReadCommands.end()) {
            emit ReadProgress(QStringLiteral("data"),
                              static_cast<int>(read - kReadCommands.begin()) + 1,
                              static_cast<int>(kReadCommands.size()));
        }
        ApduAnswer answer = CardLink->Exchange(command);
        if (Choices.Quick && !QuickReadRetried && read == kReadCommands.begin() &&
            !IsReadyAnswer(answer)) {
            NotReadyForQuickRead = true;
        }
        return answer;
    };
}

bool ReadingEngine::StartRead() {
    if (!CanStartRead()) {
        return false;
    }
    Choices = Host.Choices();
    emit ReadStarted();
    BeginRead();
    CheckCardType(kCardTypeTries);
    return true;
}

// A card that has only just arrived may not answer yet: the service reports
// it with its answer to reset a moment before its first command goes
// through, and a card swapped quickly may first be reported with the answer
// of the one before. While an exchange of a check that found no type fails,
// the check runs again a little later on a new connection, a few times;
// after the last it ends the read with no connection left open, so that the
// card's next arrival can be read.
void ReadingEngine::CheckCardType(int triesLeft) {
    if (ConnectShared() == scard::E_SHARING_VIOLATION) {
        // Trying again would only wait as long again.
        AddLog(kCardHeldElsewhere);
        FinishBeforeData(ReadEnd::Incomplete, kCardHeldElsewhere, kUnknownCard);
        return;
    }
    int type = kUnknownCard;
    bool failed = false;
    const bool unheld = WithCardHeld([this, &type, &failed] {
                            type = DetectCardType([this, &failed](const std::string& command) {
                                ApduAnswer answer = CardLink->Exchange(command);
                                failed = failed || answer.Failed;
                                return answer;
                            });
                        }).has_value();
    failed = failed || unheld;
    if (type == kUnknownCard && failed) {
        if (TPCSCReader* reader = CardLink->FirstReader()) {
            reader->Disconnect(scard::LEAVE_CARD);
        }
        if (triesLeft > 1) {
            RetryCardType(triesLeft - 1);
            return;
        }
    }
    EndCardTypeCheck(type);
}

void ReadingEngine::RetryCardType(int triesLeft) {
    QTimer::singleShot(kCardSettleMs, this, [this, triesLeft] {
        if (!Reading) {
            return;
        }
        if (CardLink->CardReady()) {
            CheckCardType(triesLeft);
        } else if (triesLeft > 1) {
            RetryCardType(triesLeft - 1);
        } else {
            EndCardTypeCheck(kUnknownCard);
        }
    });
}

void ReadingEngine::EndCardTypeCheck(int type) {
    emit CardTypeFound(type);
    if (type == kUnknownCard) {
        FinishBeforeData(ReadEnd::NotThaiCard, "The card is of no known type.", type);
    } else if (type != kThaiIdCard) {
        FinishBeforeData(
            ReadEnd::NotThaiCard,
            std::string("The card is not a Thai national ID card: ") + kCardTypes[type].Name, type);
        emit CardRefused(QString::fromUtf8(kCardTypes[type].Name));
    } else {
        Host.StartWait(ReadStage::Data, Choices.Quick ? 0 : kWaitBeforeDataMs);
    }
}

// From here until Finish no other read starts: insertions wait in the event
// list. Typing runs the event loop (the clipboard is served from it), so
// without this a card swapped in meanwhile would start its read between the
// keys of the one being typed.
void ReadingEngine::BeginRead() {
    Reading = true;
    QuickReadRetried = false;
    ResponseForm = GetResponseForm{};
    Current = nullptr;
    Pcsc->Events->HoldInsertions(true);
}

void ReadingEngine::Finish(const CardReadPtr& read) {
    Reading = false;
    Current = nullptr;
    Pcsc->Events->HoldInsertions(false);
    emit ReadFinished(read);
}

void ReadingEngine::FinishBeforeData(ReadEnd end, std::string reason, int type,
                                     ThaiNationalID record) {
    const TPCSCReader* reader = CardLink->FirstReader();
    emit EndedBeforeData(reader != nullptr && HoldsCard(reader->State));
    auto read = std::make_shared<CardRead>();
    read->End = end;
    read->Reason = std::move(reason);
    read->CardType = type;
    read->Record = std::move(record);
    Finish(read);
}

void ReadingEngine::ReadData() {
    if (!Reading) {
        return;
    }
    emit StageStarted(ReadStage::Data);
    std::string templateText = LoadFillFormTemplate(SettingsFile, Choices.TemplateNumber).Value;
    AddLog("Step 2 Read card information.");
    FieldsRead fields;
    const std::optional<std::string> unheld = WithCardHeld(
        [this, &fields] { fields = ReadCardFields(DataStageExchange(), ResponseForm); });
    if (!unheld && NotReadyForQuickRead) {
        // The card was not ready yet: it gets the usual wait, once.
        NotReadyForQuickRead = false;
        QuickReadRetried = true;
        AddLog("The card is not ready yet: it is read again in a moment.");
        emit StageEnded(ReadStage::Data);
        Host.StartWait(ReadStage::Data, kWaitBeforeDataMs);
        return;
    }
    if (unheld || !fields.Complete) {
        // Half a card is no record of anyone: nothing is shown, saved or typed.
        const std::string reason = LogIncomplete(unheld, kDataIncomplete);
        emit StageEnded(ReadStage::Data);
        FinishBeforeData(ReadEnd::Incomplete, reason, kThaiIdCard, std::move(fields.Record));
        return;
    }
    if (!HasValidCheckDigit(fields.Record.CID)) {
        AddLog("The check digit of the identification number " + fields.Record.CID +
               " does not match: the number is shown and saved as read.");
    }
    const CardReadPtr read = CompleteRead(std::move(fields.Record), std::move(templateText));
    Current = read;
    emit DataRead(read);
    if (read->PhotoWanted) {
        Host.StartWait(ReadStage::Photo, Choices.Quick ? 0 : kWaitBeforePhotoMs);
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
        return buildTemplateLogLine(read.TemplateText, read.Record, settings,
                                    [this] { Host.ClearClipboard(); });
    }
    return buildLogLine(read.Record, settings, read.PhotoWanted);
}

void ReadingEngine::WriteLogRecord(const CardRead& read) {
    if (const FileOutcome failed = writeLogFile(LogFolderFor(Choices.DataFolder), read.LogLine,
                                                Choices.Options.LOGSTYLE)) {
        emit FileError(Text(failed->Message));
    }
}

void ReadingEngine::ReadPhoto() {
    if (!Reading || !Current) {
        return;
    }
    const CardReadPtr read = Current;
    emit StageStarted(ReadStage::Photo);
    AddLog("Step 3 Read the picture.");
    PhotoRead photo;
    const std::optional<std::string> unheld = WithCardHeld([this, &photo] {
        photo = ReadPhotoBytes(Exchange(), ResponseForm, [this](int piece) {
            emit ReadProgress(QStringLiteral("photo"), piece, kPhotoPieces);
        });
    });
    if (unheld || !photo.Complete) {
        StopPhotoStage(read, LogIncomplete(unheld, kPhotoIncomplete));
        return;
    }
    const CardReadPtr withPhoto = WithPhoto(read, photo.Bytes);
    if (Choices.TemporaryPhoto) {
        if (const FileOutcome failed = WriteTemporaryPhoto(photo.Bytes)) {
            emit FileError(Text(failed->Message));
            StopPhotoStage(withPhoto, "The picture could not be written: " + failed->Message);
            return;
        }
    }
    const JpegResult image = DecodeJpeg(photo.Bytes);
    if (!image.Error.isEmpty()) {
        AddLog("Picture error: " + image.Error.toStdString());
        StopPhotoStage(withPhoto, "Picture error: " + image.Error.toStdString());
        return;
    }
    emit PhotoReady(withPhoto, image.Image);
    if (Choices.AutoSave) {
        SavePhotoCopy(*withPhoto);
    }
    emit StageEnded(ReadStage::Photo);
    Host.Type(withPhoto, Choices);
    Finish(withPhoto);
}

void ReadingEngine::StopPhotoStage(const CardReadPtr& read, const std::string& reason) {
    emit StageEnded(ReadStage::Photo);
    Finish(Ended(read, ReadEnd::Incomplete, reason));
}

// The photo of the read, saved under the holder's number beside the log.
void ReadingEngine::SavePhotoCopy(const CardRead& read) {
    CreatePrivateFolder(LogFolderFor(Choices.DataFolder)); // failing, the write below fails
    const std::optional<std::filesystem::path> target =
        PhotoFileFor(Choices.DataFolder, read.Record.CID);
    if (!target) {
        AddLog("Picture not saved: the card's identification number is not 13 digits.");
        return;
    }
    if (const std::error_code error = WriteWholeFile(*target, read.Photo)) {
        AddLog("Picture not saved: " + DescribeFileError("write", *target, error).Message);
    }
}
