#pragma once

#include "app/main_window_state.h"
#include "app/tray_stand_in.h"
#include "card/card_dates.h"
#include "card/card_read.h"
#include "card/card_session.h"
#include "card/reading_sequence.h"
#include "fillform/template_player.h"
#include "output/report_template.h"
#include "pcsc/component.h"
#include "pcsc/qt_ui_thread.h"
#include "settings/settings.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

namespace Ui {
class TForm1;
}

// The main window: the working surface of the program for the whole run.
// Each handler keeps the name users of the old program know from its
// documentation; the logic it runs lives in the layers below.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(std::filesystem::path settingsFile, QWidget* parent = nullptr);
    ~TForm1() override;

    // The options and about dialogs that the toolbar buttons show; created
    // and owned by the program's start.
    void SetDialogs(QDialog* options, QDialog* about);

    bool IsFillFormMode() const;
    QSystemTrayIcon myTray;
    const MainWindowState& State() const { return Modes; }
    // The read on show, nothing before the first.
    CardReadPtr ShownRead() const { return Shown; }

    // Starts a read as the read button does; false, and nothing happens, while
    // a read runs or when the first reader holds no card ready to read.
    bool StartRead();
    // The readers in the window's list, the first being the one it reads.
    QStringList ReaderNames() const;

    // The report engine's requests while a report is prepared.
    std::optional<QString> frReport1GetValue(const QString& name) const;
    void frReport1EnterRect(ReportObject& object) const;

signals:
    // Every read that has ended, however it ended, once its typing and log
    // record are done.
    void ReadFinished(CardReadPtr read);
    // What the window sees happen, for observers such as the local service.
    void ReaderAdded(const QString& reader);
    void ReaderRemoved(const QString& reader);
    void CardInserted(const QString& reader, const QString& atr);
    void CardRemoved(const QString& reader);
    void ReadStarted();
    // The stage ("data" or "photo") and the step about to run, of so many.
    void ReadProgress(const QString& stage, int step, int of);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Connection and log.
    void AddLog(const QString& line);
    void ConnectSharedButtonClick();
    void DisconnectButtonClick();
    std::string SendApdu(const std::string& commandHex);
    void TransmitButtonClick();
    void UpdateControls();
    void SyncReaderList();

    // Reading.
    void btnStartClick();
    int DetectCardType();
    void Timer1Timer();
    void Timer2Timer();
    void ReadCardInfo();
    void ReadPhoto();
    void ShowCardData(bool clear);
    void ckAgeChange();

    // Modes and window.
    void FormActivate();
    void btRUNClick();
    void btAutoSaveClick();
    void btReadPicClick();
    void btnSelFolderClick();
    void btnOptionClick();
    void btInfoClick();
    void CkCustChange(int number);

    // Fill Form.
    void btnFillformClick();
    void enterFillFormMode();
    void myTrayDblClick();

    // Printing and the QR Code.
    void btPrintClick();
    void picREMDblClick();
    void ShowInQRCode(QLabel* label);

    // Settings.
    void getMainINI();
    FileOutcome setMainINI();
    void getConfigINI();

    // The temporary photo of the last read.
    QString PhotoFile() const;

    std::filesystem::path SettingsFile;
    OptionsSettings Config;
    std::unique_ptr<TPCSC> PCSC;
    bool ActivatedOnce = false;
    std::unique_ptr<Ui::TForm1> ui;
    QTimer Timer1;
    QTimer Timer2;
    // Status bar panel 0 while the first reader is missing.
    static const QString kNoReader;
    void FormCreate();
    void ConnectControls();
    void ConnectValueLabels();
    void CreateTray();
    void StartCardMonitor();
    bool PrepareKeySender();
    void PlayTemplateWhenFillingForms(const CardReadPtr& read);
    void ShowState();
    void ShowTray();
    bool IsAutomatic() const;
    void BeginRead();
    void FinishRead(const CardReadPtr& read);
    void FinishRead(ReadEnd end, const std::string& reason, ThaiNationalID record = {});
    ExchangeFunction CardExchange();
    ExchangeFunction DataStageExchange();
    bool CanStartRead() const;
    CardReadPtr CompleteRead(ThaiNationalID record, std::string templateText) const;
    void EndReadStage();
    void SetStatus(int panel, const QString& text);
    std::optional<QString> WriteTemporaryPhoto(const std::string& jpeg) const;
    void SavePhotoCopy(const CardRead& read);
    QString DataFolder() const;
    AgeMode SelectedAgeMode() const;
    std::string BuildLogLine(const CardRead& read) const;
    std::string LoadCurrentTemplate();
    void WriteLog(const CardRead& read);
    void ShowFileError(const QString& message);
    void TellInFillFormMode(const QString& message);
    void ReportFileError(const QString& file, const QString& reason);
    void ReportOutcome(const FileOutcome& outcome);

    void PCSCReaderFound(const std::string& name);
    void PCSCReaderRemoved(const std::string& name);
    void PCSCReaderStateChange(const std::string& name);
    void PCSCCardInsert(const std::string& name, const Bytes& atr);
    void PCSCCardRemove(const std::string& name);
    void PCSCCardError(const std::string& name);

    QtUiThread UiThread;
    std::unique_ptr<QtEventDelivery> Delivery;
    std::unique_ptr<CardSession> Session;
    std::array<QLabel*, 3> StatusPanels{};
    std::unique_ptr<KeySender> Keys;
    SystemClipboard Clipboard;
    std::unique_ptr<TemplatePlayer> Player;
    std::unique_ptr<TrayStandInWindow> TrayStandIn;
    QString BalloonTitle;
    MainWindowState Modes;
    CardReadPtr Shown;
    GetResponseForm ResponseForm; // of the read in progress
    QDialog* OptionsDialog = nullptr;
    QDialog* AboutDialog = nullptr;
};
