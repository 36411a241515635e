// The main window's card side: connection, log lines, reader and card
// events, the reading sequence and the photo stage.

#include "main_window.h"

#include "field_decoding.h"
#include "jpeg_image.h"
#include "reading_sequence.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

bool IsCitizenNumber(const std::string& cid) {
    return cid.size() == 13 &&
           std::all_of(cid.begin(), cid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

void TForm1::ConnectSharedButtonClick() {
    Session->ConnectShared();
    UpdateControls();
}

void TForm1::DisconnectButtonClick() {
    Session->Disconnect();
    UpdateControls();
    ui.DisconnectButton->hide();
}

std::string TForm1::SendApdu(const std::string& commandHex) {
    return Session->SendApdu(commandHex);
}

void TForm1::TransmitButtonClick() {
    Session->Transmit(ui.CommandComboBox->currentText().toStdString());
    UpdateControls();
}

void TForm1::UpdateControls() {
    const TConnectionControls controls =
        Session->Controls(ui.CommandComboBox->currentText().toStdString());
    ui.ConnectSharedButton->setEnabled(controls.ConnectShared);
    ui.btnStart->setEnabled(controls.Start);
    ui.DisconnectButton->setEnabled(controls.Disconnect);
    ui.CommandComboBox->setEnabled(controls.CommandBox);
    ui.TransmitButton->setEnabled(controls.Transmit);
}

void TForm1::SyncReaderList() {
    Session->SyncReaderList();
    ui.ReaderListBox->clear();
    for (const std::string& name : Session->ReaderList) {
        ui.ReaderListBox->addItem(QString::fromStdString(name));
    }
}

void TForm1::PCSCReaderFound(const std::string& name) {
    SetStatus(0, QString::fromStdString(name));
    SyncReaderList();
}

void TForm1::PCSCReaderRemoved(const std::string&) {
    SetStatus(0, kNoReader);
    SetStatus(1, QString());
    SetStatus(2, QString());
    SyncReaderList();
    UpdateControls();
}

void TForm1::PCSCReaderStateChange(const std::string&) {
    ui.ReaderListBox->update();
    UpdateControls();
}

void TForm1::PCSCCardInsert(const std::string& name, const TBytes& atr) {
    if (PCSC->ReaderByName(name) == nullptr || atr.empty()) {
        return;
    }
    SetStatus(2, QStringLiteral("ATR: ") + QString::fromStdString(BytesToHex(atr)));
    SetStatus(1, QStringLiteral("Card inserted"));
    ui.lbCardStat->setText(QStringLiteral("กำลังอ่านบัตร"));
    UpdateControls();
    if (IsAutomatic()) {
        btnStartClick();
    }
}

void TForm1::PCSCCardRemove(const std::string&) {
    SetStatus(1, QStringLiteral("No Card"));
    ui.lbCardStat->setText(QStringLiteral("ไม่ได้เสียบบัตร"));
    SetStatus(2, QString());
    DisconnectButtonClick();
}

void TForm1::PCSCCardError(const std::string& name) {
    AddLog(QStringLiteral("Card error in ") + QString::fromStdString(name));
    SetStatus(1, QStringLiteral("Bad Card"));
}

int TForm1::DetectCardType() {
    return ::DetectCardType([this](const std::string& command) { return SendApdu(command); });
}

void TForm1::btnStartClick() {
    if (!ui.ConnectSharedButton->isEnabled()) {
        return;
    }
    ConnectSharedButtonClick();
    const int type = DetectCardType();
    if (type == kUnknownCard) {
        SetStatus(2, QStringLiteral("ไม่ทราบประเภทบัตร"));
        return;
    }
    ShowCardData(true);
    SetStatus(1, QString::fromUtf8(kCardTypes[type].Name));
    if (type == kThaiIdCard) {
        Timer1.start();
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("ข้อผิดพลาด"),
                    QStringLiteral("ขออภัย ตรวจพบ") + QString::fromUtf8(kCardTypes[type].Name) +
                        QStringLiteral(" ไม่ใช่บัตรประชาชน"),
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
        ui.DisconnectButton->show();
    }
    ui.TBar->setEnabled(true);
    ui.btPrint->setEnabled(true);
}

void TForm1::ReadCardInfo() {
    ui.TBar->setEnabled(false);
    CurrentTemplate = LoadCurrentTemplate();
    AddLog(QStringLiteral("Step 2 Read card information."));
    Session->FailedExchanges = 0;
    ThaiNationalID read = CardData;
    ReadCardFields([this](const std::string& command) { return SendApdu(command); }, read);
    if (Session->FailedExchanges > 0) {
        // Half a card is no record of anyone: nothing is shown, saved or typed.
        AddLog(QStringLiteral("The card could not be read completely."));
        EndReadStage();
        return;
    }
    CardData = read;
    ShowCardData(false);
    EndReadStage();
    if (ui.btAutoSave->isChecked()) {
        WriteLog();
    }
}

QString TForm1::PhotoFile() const {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime + QStringLiteral("/koraven/KORAVEN_tmp.jpg");
}

// The temporary photo lives in a private folder of the user: the photo is
// personal data, and a fixed name in a shared folder could be placed there
// beforehand as a link by someone else.
static bool PreparePhotoFolder(const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder)) {
        return false;
    }
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TForm1::ReadPhoto() {
    AddLog(QStringLiteral("Step 3 Read the picture."));
    ui.pgBar->show();
    QFile file(PhotoFile());
    if (!PreparePhotoFolder(file.fileName()) ||
        !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ui.pgBar->hide();
        EndReadStage();
        ReportFileError(file.fileName(), file.errorString());
        return;
    }
    const TPhotoRead photo =
        ReadPhotoBytes([this](const std::string& command) { return SendApdu(command); },
                       [this](int piece) { ui.pgBar->setValue(piece); });
    ui.pgBar->hide();
    if (!photo.Complete) {
        file.remove();
        EndReadStage();
        AddLog(QStringLiteral("The picture could not be read completely."));
        return;
    }
    const bool written = file.write(photo.Bytes.data(), static_cast<qint64>(photo.Bytes.size())) ==
                         static_cast<qint64>(photo.Bytes.size());
    file.close();
    if (!written) {
        EndReadStage();
        ReportFileError(file.fileName(), file.errorString());
        return;
    }
    const TJpegResult image = DecodeJpeg(photo.Bytes);
    if (!image.Error.isEmpty()) {
        EndReadStage();
        AddLog(QStringLiteral("Picture error: ") + image.Error);
        return;
    }
    ui.MyPIC->setPixmap(QPixmap::fromImage(image.Image));
    ui.MyPIC->setToolTip(file.fileName());
    if (ui.btAutoSave->isChecked()) {
        SavePhotoCopy();
    }
    EndReadStage();
    PlayTemplateWhenFillingForms();
}

void TForm1::SavePhotoCopy() {
    const QString folder = DataFolder().trimmed() + QStringLiteral("/KORAVEN");
    QDir().mkdir(folder);
    if (!IsCitizenNumber(CardData.CID)) {
        AddLog(QStringLiteral(
            "Picture not saved: the card's identification number is not 13 digits."));
        return;
    }
    const QString target = DataFolder() + QStringLiteral("/KORAVEN/") +
                           QString::fromStdString(CardData.CID) + QStringLiteral(".jpg");
    QFile::remove(target);
    if (!QFile::copy(PhotoFile(), target)) {
        AddLog(QStringLiteral("Picture not saved: ") + target);
    }
}
