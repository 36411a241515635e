// The main window's card side: the connection console, and what the reading
// engine tells of readers, cards and reads.

#include "ui_main_window.h"
#include "windows/main_window.h"

#include "platform/utf8_path.h"
#include "reading/temporary_photo.h"
#include "windows/console_controls.h"
#include "windows/value_label.h"

#include <QMessageBox>
#include <QSignalBlocker>

void TForm1::ConnectEngine() {
    ReadingEngine& engine = *ReadEngine;
    connect(&engine, &ReadingEngine::Log, this, &TForm1::AddLog);
    connect(&engine, &ReadingEngine::FileError, this, &TForm1::ShowFileError);
    connect(&engine, &ReadingEngine::LogRecordsWaiting, this, &TForm1::ShowWaitingRecords);
    connect(&engine, &ReadingEngine::ConnectionChanged, this, &TForm1::UpdateControls);
    connect(&engine, &ReadingEngine::ReaderAdded, this, &TForm1::PCSCReaderFound);
    connect(&engine, &ReadingEngine::ReaderRemoved, this, &TForm1::PCSCReaderRemoved);
    connect(&engine, &ReadingEngine::ReaderStateChanged, this, &TForm1::PCSCReaderStateChange);
    connect(&engine, &ReadingEngine::CardInserted, this, &TForm1::PCSCCardInsert);
    connect(&engine, &ReadingEngine::ReadStarted, this, &TForm1::ShowReadStarted);
    connect(&engine, &ReadingEngine::CardRemoved, this, &TForm1::PCSCCardRemove);
    connect(&engine, &ReadingEngine::CardError, this, &TForm1::PCSCCardError);
    connect(&engine, &ReadingEngine::ServiceChanged, this,
            [this](bool answers) { SetStatus(0, answers ? kNoReader : kNoService); });
    connect(&engine, &ReadingEngine::CardTypeFound, this, &TForm1::CardTypeFound);
    connect(&engine, &ReadingEngine::StageStarted, this, &TForm1::StageStarted);
    connect(&engine, &ReadingEngine::StageEnded, this, &TForm1::EndReadStage);
    connect(&engine, &ReadingEngine::ReadProgress, this, [this](const QString& stage, int step) {
        if (stage == QStringLiteral("photo")) {
            ui->pgBar->setValue(step);
        }
    });
    connect(&engine, &ReadingEngine::DataRead, this, &TForm1::ShowDataRead);
    connect(&engine, &ReadingEngine::PhotoReady, this, &TForm1::ShowPhotoRead);
    connect(&engine, &ReadingEngine::EndedBeforeData, this, &TForm1::ShowEndBeforeData);
    connect(&engine, &ReadingEngine::CardRefused, this, &TForm1::RefuseCard);
    connect(&engine, &ReadingEngine::ReadFinished, this, &TForm1::TellFailedRead);
}

void TForm1::ConnectSharedButtonClick() {
    ReadEngine->ConnectShared();
}

void TForm1::DisconnectButtonClick() {
    ReadEngine->CloseConnection();
    ui->DisconnectButton->hide();
}

void TForm1::TransmitButtonClick() {
    ReadEngine->Transmit(ui->CommandComboBox->currentText().toStdString());
}

// The controls follow the reader being read.
void TForm1::UpdateControls() {
    const std::string reader = ReadEngine->ReaderBeingRead();
    const ConnectionControls controls =
        ControlsFor(ReadEngine->CardIn(reader), ReadEngine->ConnectedTo(reader),
                    ui->CommandComboBox->currentText().toStdString());
    ui->ConnectSharedButton->setEnabled(controls.ConnectShared);
    ui->btnStart->setEnabled(controls.Start);
    ui->DisconnectButton->setEnabled(controls.Disconnect);
    ui->CommandComboBox->setEnabled(controls.CommandBox);
    ui->TransmitButton->setEnabled(controls.Transmit);
}

// The list keeps the reader picked in it while that reader stays listed.
void TForm1::SyncReaderList() {
    const QString picked = ui->ReaderListBox->currentItem() != nullptr
                               ? ui->ReaderListBox->currentItem()->text()
                               : QString();
    const QSignalBlocker quiet(ui->ReaderListBox);
    ui->ReaderListBox->clear();
    ui->ReaderListBox->addItems(ReadEngine->ReaderNames());
    const QList<QListWidgetItem*> found = ui->ReaderListBox->findItems(picked, Qt::MatchExactly);
    if (!picked.isEmpty() && !found.isEmpty()) {
        ui->ReaderListBox->setCurrentItem(found.front());
    }
}

void TForm1::ReaderListBoxChange() {
    QListWidgetItem* picked = ui->ReaderListBox->currentItem();
    ReadEngine->ChooseReader(picked != nullptr ? picked->text().toStdString() : std::string());
    UpdateControls();
}

void TForm1::PCSCReaderFound(const QString& name) {
    SetStatus(0, name);
    SyncReaderList();
}

void TForm1::PCSCReaderRemoved() {
    ui->lbCardStat->setText(QStringLiteral("ไม่ได้เสียบบัตร"));
    SetStatus(0, kNoReader);
    SetStatus(1, QString());
    SetStatus(2, QString());
    SyncReaderList();
    UpdateControls();
}

void TForm1::PCSCReaderStateChange() {
    ui->ReaderListBox->update();
    UpdateControls();
}

// The panels and the card-status label follow the reader being read, or the
// one whose card is about to be read.
void TForm1::PCSCCardInsert(const QString& reader, const QString& atr) {
    if (!ReadEngine->Concerns(reader.toStdString())) {
        UpdateControls();
        return;
    }
    ShowCardInserted(reader, atr);
    UpdateControls();
}

void TForm1::ShowCardInserted(const QString& reader, const QString& atr) {
    ShownReader = reader;
    // A long answer to reset is cut between its bytes; the tooltip has it
    // whole.
    SetStatus(2, CutBetweenWords(QStringLiteral("ATR: ") + atr, StatusPanels[2]->fontMetrics(),
                                 StatusPanels[2]->contentsRect().width()));
    StatusPanels[2]->setToolTip(atr);
    SetStatus(1, QStringLiteral("Card inserted"));
    ui->lbCardStat->setText(QStringLiteral("กำลังอ่านบัตร"));
}

// A read may start on a card whose insertion the panels did not follow (one
// that sat in its reader before the program watched it): every read tells of
// the card it reads, as its insertion does.
void TForm1::ShowReadStarted(const QString& reader) {
    ShownReader = reader;
    Unreadable = false;
    const QString atr = ReadEngine->AtrOf(reader.toStdString());
    if (!atr.isEmpty()) {
        ShowCardInserted(reader, atr);
    }
}

void TForm1::PCSCCardRemove(const QString& reader) {
    if (!ShownReader.isEmpty() && reader != ShownReader) {
        return;
    }
    ShownReader = reader;
    SetStatus(1, QStringLiteral("No Card"));
    ui->lbCardStat->setText(QStringLiteral("ไม่ได้เสียบบัตร"));
    SetStatus(2, QString());
    StatusPanels[2]->setToolTip(QString());
    ui->DisconnectButton->hide();
}

void TForm1::PCSCCardError(const QString& name) {
    AddLog(QStringLiteral("Card error in ") + name);
    if (name == ShownReader) {
        SetStatus(1, QStringLiteral("Bad Card"));
    }
}

// Automatic mode reads every card inserted; the read button reads the card in
// the reader the engine names.
bool TForm1::ReadsOnInsertion() {
    return IsAutomatic();
}

void TForm1::btnStartClick() {
    ReadEngine->StartRead();
}

void TForm1::CardTypeFound(int type) {
    if (type == kUnknownCard) {
        SetStatus(2, QStringLiteral("ไม่ทราบประเภทบัตร"));
        TellUnreadableCard();
        return;
    }
    ShowCardData(true);
    SetStatus(1, QString::fromUtf8(kCardTypes[type].Name));
}

// A card that answers none of the known selections (another kind of card, or
// one inserted the wrong way round) is not left looking like one being read.
void TForm1::TellUnreadableCard() {
    Unreadable = true;
    ui->lbCardStat->setText(QStringLiteral("อ่านบัตรไม่ได้"));
    const QString message = QStringLiteral("อ่านบัตรไม่ได้: บัตรไม่ตอบรับคำสั่งอ่านบัตรประชาชน "
                                           "กรุณาตรวจว่าเสียบบัตรประชาชนถูกด้าน");
    if (Modes.FillFormMode) {
        TellInFillFormMode(message);
    } else {
        AddLog(message);
    }
}

void TForm1::RefuseCard(const QString& typeName) {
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

void TForm1::StageStarted(ReadStage stage) {
    if (stage == ReadStage::Data) {
        // The toolbar goes off for the data stage, and a button of it may
        // hold the keyboard: it gets it back when the stage ends.
        FocusBeforeRead = focusWidget();
        ui->TBar->setEnabled(false);
    } else {
        ui->pgBar->show();
    }
}

// Ends a stage of a read: the toolbar comes back on every path, and in
// manual mode the user has to disconnect before the next read.
void TForm1::EndReadStage() {
    ui->pgBar->hide();
    if (!IsAutomatic()) {
        ui->DisconnectButton->show();
    }
    ui->TBar->setEnabled(true);
    ui->btPrint->setEnabled(true);
    if (focusWidget() == nullptr && FocusBeforeRead != nullptr) {
        FocusBeforeRead->setFocus(Qt::OtherFocusReason);
    }
}

// A read that ends before any data is shown leaves no "reading" status
// behind: the status says whether a card is still in the reader.
void TForm1::ShowEndBeforeData(bool cardIn) {
    if (!cardIn) {
        ui->lbCardStat->setText(QStringLiteral("ไม่ได้เสียบบัตร"));
    } else if (!Unreadable) {
        ui->lbCardStat->setText(QStringLiteral("-"));
    }
}

QString TForm1::PhotoFile() {
    return QString::fromStdString(platform::Utf8Path(TemporaryPhotoFile()));
}

void TForm1::ShowPhotoRead(const CardReadPtr& read, const QImage& picture) {
    Shown = read;
    ui->MyPIC->setPixmap(QPixmap::fromImage(picture));
    ui->MyPIC->setToolTip(kPhotoName);
}
