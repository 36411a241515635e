// The main window's card side: connection, log lines, reader and card
// events, the reading sequence and the photo stage.

#include "app/main_window.h"
#include "ui_main_window.h"

#include "card/citizen_number.h"
#include "card/field_decoding.h"
#include "card/reading_sequence.h"
#include "output/jpeg_image.h"
#include "output/log_paths.h"
#include "settings/whole_file.h"

#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>

void TForm1::ConnectSharedButtonClick() {
    Session->ConnectShared();
    UpdateControls();
}

void TForm1::DisconnectButtonClick() {
    Session->Disconnect();
    UpdateControls();
    ui->DisconnectButton->hide();
}

std::string TForm1::SendApdu(const std::string& commandHex) {
    return Session->SendApdu(commandHex);
}

void TForm1::TransmitButtonClick() {
    Session->Transmit(ui->CommandComboBox->currentText().toStdString());
    UpdateControls();
}

void TForm1::UpdateControls() {
    const ConnectionControls controls =
        Session->Controls(ui->CommandComboBox->currentText().toStdString());
    ui->ConnectSharedButton->setEnabled(controls.ConnectShared);
    ui->btnStart->setEnabled(controls.Start);
    ui->DisconnectButton->setEnabled(controls.Disconnect);
    ui->CommandComboBox->setEnabled(controls.CommandBox);
    ui->TransmitButton->setEnabled(controls.Transmit);
}

void TForm1::SyncReaderList() {
    Session->SyncReaderList();
    ui->ReaderListBox->clear();
    for (const std::string& name : Session->ReaderList) {
        ui->ReaderListBox->addItem(QString::fromStdString(name));
    }
}

QStringList TForm1::ReaderNames() const {
    QStringList names;
    for (const std::string& name : Session->ReaderList) {
        names.append(QString::fromStdString(name));
    }
    return names;
}

void TForm1::PCSCReaderFound(const std::string& name) {
    SetStatus(0, QString::fromStdString(name));
    SyncReaderList();
    emit ReaderAdded(QString::fromStdString(name));
}

void TForm1::PCSCReaderRemoved(const std::string& name) {
    ui->lbCardStat->setText(QStringLiteral("ไม่ได้เสียบบัตร"));
    SetStatus(0, kNoReader);
    SetStatus(1, QString());
    SetStatus(2, QString());
    SyncReaderList();
    UpdateControls();
    emit ReaderRemoved(QString::fromStdString(name));
}

void TForm1::PCSCReaderStateChange(const std::string&) {
    ui->ReaderListBox->update();
    UpdateControls();
}

void TForm1::PCSCCardInsert(const std::string& name, const Bytes& atr) {
    if (PCSC->ReaderByName(name) == nullptr || atr.empty()) {
        return;
    }
    SetStatus(2, QStringLiteral("ATR: ") + QString::fromStdString(BytesToHex(atr)));
    SetStatus(1, QStringLiteral("Card inserted"));
    ui->lbCardStat->setText(QStringLiteral("กำลังอ่านบัตร"));
    UpdateControls();
    emit CardInserted(QString::fromStdString(name), QString::fromStdString(BytesToHex(atr)));
    if (IsAutomatic()) {
        btnStartClick();
    }
}

void TForm1::PCSCCardRemove(const std::string& name) {
    SetStatus(1, QStringLiteral("No Card"));
    ui->lbCardStat->setText(QStringLiteral("ไม่ได้เสียบบัตร"));
    SetStatus(2, QString());
    DisconnectButtonClick();
    emit CardRemoved(QString::fromStdString(name));
}

void TForm1::PCSCCardError(const std::string& name) {
    AddLog(QStringLiteral("Card error in ") + QString::fromStdString(name));
    SetStatus(1, QStringLiteral("Bad Card"));
}

ExchangeFunction TForm1::CardExchange() {
    return [this](const std::string& command) { return Session->Exchange(command); };
}

// The exchanges of the data stage, each of the read commands told as a step.
ExchangeFunction TForm1::DataStageExchange() {
    return [this](const std::string& command) {
        const auto* read = std::find(kReadCommands.begin(), kReadCommands.end(), command);
        if (read != kReadCommands.end()) {
            emit ReadProgress(QStringLiteral("data"),
                              static_cast<int>(read - kReadCommands.begin()) + 1,
                              static_cast<int>(kReadCommands.size()));
        }
        return Session->Exchange(command);
    };
}

int TForm1::DetectCardType() {
    return ::DetectCardType(CardExchange());
}

// From here until FinishRead no other read starts: insertions wait in the
// event list. Typing runs the event loop (the clipboard is served from it),
// so without this a card swapped in meanwhile would start its read between
// the keys of the one being typed.
void TForm1::BeginRead() {
    Modes.ReadInProgress = true;
    ResponseForm = GetResponseForm{};
    PCSC->Events->HoldInsertions(true);
}

void TForm1::FinishRead(const CardReadPtr& read) {
    Modes.ReadInProgress = false;
    PCSC->Events->HoldInsertions(false);
    emit ReadFinished(read);
}

// A read that ends before any data is shown leaves no "reading" status
// behind: the status says whether a card is still in the reader.
void TForm1::FinishRead(ReadEnd end, const std::string& reason, ThaiNationalID record) {
    const TPCSCReader* reader = Session->FirstReader();
    const bool cardIn =
        reader != nullptr && reader->State != rsNoCard && reader->State != rsUnknown;
    ui->lbCardStat->setText(cardIn ? QStringLiteral("-") : QStringLiteral("ไม่ได้เสียบบัตร"));
    auto read = std::make_shared<CardRead>();
    read->End = end;
    read->Reason = reason;
    read->Record = std::move(record);
    FinishRead(read);
}

bool TForm1::CanStartRead() const {
    return ui->ConnectSharedButton->isEnabled() && !Modes.ReadInProgress;
}

// The read starts from the event loop, as a click would: a caller in the
// middle of its own work (a message from the local service) is not
// re-entered by the read's dialogs.
bool TForm1::StartRead() {
    if (!CanStartRead()) {
        return false;
    }
    QTimer::singleShot(0, this, &TForm1::btnStartClick);
    return true;
}

void TForm1::btnStartClick() {
    if (!CanStartRead()) {
        return;
    }
    emit ReadStarted();
    ConnectSharedButtonClick();
    const int type = DetectCardType();
    if (type == kUnknownCard) {
        SetStatus(2, QStringLiteral("ไม่ทราบประเภทบัตร"));
        FinishRead(ReadEnd::NotThaiCard, "The card is of no known type.");
        return;
    }
    ShowCardData(true);
    const QString typeName = QString::fromUtf8(kCardTypes[type].Name);
    SetStatus(1, typeName);
    if (type == kThaiIdCard) {
        BeginRead();
        Timer1.start();
        return;
    }
    FinishRead(ReadEnd::NotThaiCard,
               std::string("The card is not a Thai national ID card: ") + kCardTypes[type].Name);
    const QString message =
        QStringLiteral("ขออภัย ตรวจพบ") + typeName + QStringLiteral(" ไม่ใช่บัตรประชาชน");
    if (Modes.FillFormMode) {
        TellInFillFormMode(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("ข้อผิดพลาด"), message,
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("CardTypeError"));
    box.addButton(QStringLiteral("ตกลง"), QMessageBox::AcceptRole);
    box.exec();
}

void TForm1::Timer1Timer() {
    Timer1.stop();
    ReadCardInfo();
}

void TForm1::Timer2Timer() {
    Timer2.stop();
    ReadPhoto();
}

// Ends a stage of a read: the toolbar comes back on every path, and in
// manual mode the user has to disconnect before the next read.
void TForm1::EndReadStage() {
    if (!IsAutomatic()) {
        ui->DisconnectButton->show();
    }
    ui->TBar->setEnabled(true);
    ui->btPrint->setEnabled(true);
}

void TForm1::ReadCardInfo() {
    ui->TBar->setEnabled(false);
    std::string templateText = LoadCurrentTemplate();
    AddLog(QStringLiteral("Step 2 Read card information."));
    FieldsRead fields = ReadCardFields(DataStageExchange(), ResponseForm);
    if (!fields.Complete) {
        // Half a card is no record of anyone: nothing is shown, saved or typed.
        static const std::string kIncomplete = "The card could not be read completely.";
        AddLog(QString::fromStdString(kIncomplete));
        EndReadStage();
        FinishRead(ReadEnd::Incomplete, kIncomplete, std::move(fields.Record));
        return;
    }
    if (!HasValidCheckDigit(fields.Record.CID)) {
        AddLog(QStringLiteral("The check digit of the identification number ") +
               QString::fromStdString(fields.Record.CID) +
               QStringLiteral(" does not match: the number is shown and saved as read."));
    }
    const CardReadPtr read = CompleteRead(std::move(fields.Record), std::move(templateText));
    Shown = read;
    ShowCardData(false);
    EndReadStage();
    if (ui->btAutoSave->isChecked()) {
        WriteLog(*read);
    }
    if (!read->PhotoWanted) {
        FinishRead(read);
    }
}

QString TForm1::PhotoFile() const {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime + QStringLiteral("/koraven/KORAVEN_tmp.jpg");
}

// The temporary photo lives in a private folder of the user: the photo is
// personal data, and a fixed name in a shared folder could be placed there
// beforehand as a link by someone else. The reason in words when the folder
// or the file could not be written.
std::optional<QString> TForm1::WriteTemporaryPhoto(const std::string& jpeg) const {
    const std::filesystem::path file = PhotoFile().toStdString();
    const std::filesystem::path folder = file.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
    }
    if (!error) {
        error = WriteWholeFile(file, jpeg);
    }
    if (error) {
        return QString::fromStdString(error.message());
    }
    return std::nullopt;
}

void TForm1::ReadPhoto() {
    const CardReadPtr read = Shown;
    AddLog(QStringLiteral("Step 3 Read the picture."));
    ui->pgBar->show();
    const PhotoRead photo = ReadPhotoBytes(CardExchange(), ResponseForm, [this](int piece) {
        ui->pgBar->setValue(piece);
        emit ReadProgress(QStringLiteral("photo"), piece, kPhotoPieces);
    });
    ui->pgBar->hide();
    const auto stop = [&](const CardReadPtr& ended, const std::string& reason) {
        EndReadStage();
        FinishRead(Ended(ended, ReadEnd::Incomplete, reason));
    };
    if (!photo.Complete) {
        static const std::string kIncomplete = "The picture could not be read completely.";
        AddLog(QString::fromStdString(kIncomplete));
        stop(read, kIncomplete);
        return;
    }
    const CardReadPtr withPhoto = WithPhoto(read, photo.Bytes);
    if (const std::optional<QString> error = WriteTemporaryPhoto(photo.Bytes)) {
        ReportFileError(PhotoFile(), *error);
        stop(withPhoto, "The picture could not be written: " + error->toStdString());
        return;
    }
    const JpegResult image = DecodeJpeg(photo.Bytes);
    if (!image.Error.isEmpty()) {
        AddLog(QStringLiteral("Picture error: ") + image.Error);
        stop(withPhoto, "Picture error: " + image.Error.toStdString());
        return;
    }
    Shown = withPhoto;
    ui->MyPIC->setPixmap(QPixmap::fromImage(image.Image));
    ui->MyPIC->setToolTip(PhotoFile());
    if (ui->btAutoSave->isChecked()) {
        SavePhotoCopy(*withPhoto);
    }
    EndReadStage();
    PlayTemplateWhenFillingForms(withPhoto);
    FinishRead(withPhoto);
}

// The photo of the read, saved under the holder's number beside the log.
void TForm1::SavePhotoCopy(const CardRead& read) {
    const std::string dataFolder = DataFolder().toStdString();
    std::error_code ignored; // a folder that cannot be made fails the write below
    std::filesystem::create_directory(LogFolderFor(dataFolder), ignored);
    const std::optional<std::filesystem::path> target = PhotoFileFor(dataFolder, read.Record.CID);
    if (!target) {
        AddLog(QStringLiteral(
            "Picture not saved: the card's identification number is not 13 digits."));
        return;
    }
    if (const std::error_code error = WriteWholeFile(*target, read.Photo)) {
        AddLog(QString::fromStdString("Picture not saved: " + target->string() + ": " +
                                      error.message()));
    }
}
