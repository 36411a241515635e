// The main window's settings: loaded at creation, written at a confirmed exit,
// and the options dialog's values re-read after the dialog.

#include "ui_main_window.h"
#include "windows/main_window.h"

#include "output/file_error_message.h"
#include "settings/settings_data_folder.h"
#include "settings/template_store.h"

#include <QStandardPaths>

namespace {

// Settings travel from the file into Main, Config and Modes, and from there to the widgets; only
// Main is written back here. Read errors go through ReportOutcome to ShowFileError, while
// setMainINI returns its error to the caller.
QString DocumentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

void TForm1::ShowFileError(const QString& message) {
    if (Modes.FillFormMode) {
        TellInFillFormMode(message);
        return;
    }
    AddLog(message);
    ShowFileErrorMessage(this, message);
}

// Said once, not at every read: the log panel has each change, and the box
// (the tray in Fill Form mode) comes when the records begin to wait or wait
// for another reason; while it is open it tells the latest.
void TForm1::ShowWaitingRecords(int waiting, const QString& message, bool newReason) {
    if (WaitingMessage) {
        WaitingMessage->setText(message);
    }
    if (waiting == 0 || !newReason || WaitingMessage) {
        AddLog(message);
    } else if (Modes.FillFormMode) {
        TellInFillFormMode(message);
    } else {
        AddLog(message);
        WaitingMessage = ShowFileErrorMessage(this, message);
    }
}

void TForm1::ReportOutcome(const FileOutcome& outcome) {
    // A FileOutcome holds a value only on failure, so true here means an error.
    if (outcome) {
        ShowFileError(QString::fromStdString(outcome->Message));
    }
}

void TForm1::getMainINI() {
    const Loaded<MainSettings> loaded =
        ReadMainSettings(SettingsFile, DocumentsFolder().toStdString());
    ReportOutcome(loaded.Error);
    const MainSettings& main = loaded.Value;
    Main = main; // the widgets set below keep it up to date from here on
    // Any value but 0 starts automatic mode, though setMainINI writes only 0 or 1.
    if (main.AUTORUN != 0) {
        btRUNClick();
    }
    ui->btAutoSave->setChecked(main.AUTOSAVE);
    ui->btAutoSave->setToolTip(QStringLiteral("บันทึกลงไฟล์ ") +
                               (main.AUTOSAVE ? QStringLiteral("- เปิด") : QStringLiteral("- ปิด")));
    ui->btReadPic->setChecked(main.PICTURE);
    // Setting the check mark does not count as a click, so the handler is called directly.
    btReadPicClick();
    ui->ckAge->setChecked(main.YEARSOLD);
    const std::array boxes{ui->ckCust1, ui->ckCust2, ui->ckCust3, ui->ckCust4};
    const std::array edits{ui->txtCustom1, ui->txtCustom2, ui->txtCustom3, ui->txtCustom4};
    for (std::size_t n = 0; n < 4; ++n) {
        boxes[n]->setChecked(main.CUST[n]);
        edits[n]->setEnabled(main.CUST[n]);
        edits[n]->setText(QString::fromStdString(main.CUSTTXT[n]));
    }
    ui->picREM->setText(QString::fromStdString(main.REMARK));
    // Must follow the assignment of Main above, which would overwrite the resolved folder. The
    // next save therefore stores the resolved path.
    Main.PATH = ResolveDataFolder(main.PATH, DocumentsFolder().toStdString());
    ui->txtDataPath->setText(QString::fromStdString(Main.PATH));
}

FileOutcome TForm1::setMainINI() {
    // The run mode lives outside Main and has to be copied in before writing.
    Main.AUTORUN = IsAutomatic() ? 1 : 0;
    return WriteMainSettings(SettingsFile, Main);
}

void TForm1::getConfigINI() {
    const Loaded<ConfigSettings> loaded = ReadConfigSettings(SettingsFile);
    ReportOutcome(loaded.Error);
    Config = loaded.Value.Options;
    const MainSettings main = ReadMainSettings(SettingsFile, DocumentsFolder().toStdString()).Value;
    // Only the two main settings that the options dialog stores are taken over. Assigning the
    // whole struct would lose unsaved changes in Main, such as a remark edited since loading.
    Main.QUICKREAD = main.QUICKREAD;
    Main.READER = main.READER;
    ReadEngine->PinReader(main.READER);
    Modes.TemplateNumber = Config.TEMPLATE;
    Modes.TemplateHasText = loaded.Value.TemplateHasText;
    ShowState();
}
