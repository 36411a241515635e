#pragma once

#include "card/card_dates.h"
#include "card/card_read.h"
#include "fillform/template_player.h"
#include "output/report_template.h"
#include "reading/read_host.h"
#include "reading/reading_engine.h"
#include "settings/settings.h"
#include "windows/main_window_state.h"
#include "windows/tray_stand_in.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>

#include <array>

#include <memory>
#include <optional>
#include <string>

namespace Ui {
class TForm1;
}

// The main window: the working surface of the program for the whole run.
// It hosts and shows the reading engine, which runs every read; its handlers
// keep their established names, and the logic they run lives in the layers
// below.
class TForm1 : public QMainWindow, private ReadHost {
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
    // The engine whose reads the window runs and shows.
    ReadingEngine& Engine() { return *ReadEngine; }
    // Brings the window before the others, also out of Fill Form mode: the
    // user started the program once more.
    void BringForward();
    // A line of the program's start (the local service's, say) in the log.
    void TellAtStart(const QString& line) { AddLog(line); }

    // The report engine's requests while a report is prepared.
    std::optional<QString> frReport1GetValue(const QString& name) const;
    void frReport1EnterRect(ReportObject& object) const;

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
    void TransmitButtonClick();
    void UpdateControls();
    void SyncReaderList();
    void ReaderListBoxChange();

    // Reading.
    void btnStartClick();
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
    void TellFailedRead(const CardReadPtr& read);
    void FollowLogEnd();

    // Printing and the QR Code.
    void btPrintClick();
    void picREMDblClick();
    void ShowInQRCode(QLabel* label);
    static QString CaptionOf(const QLabel* label);
    std::array<QLabel*, 12> ClickableLabels() const;
    std::array<QLabel*, 23> ValueLabels() const;

    // Keyboard and screen readers.
    void SetUpKeyboard();
    void SetTip(QAction* action, const QString& tip);
    void NameControls();
    bool ActivateByKey(QLabel* label, const QEvent* event);
    void PlaceOnScreen(const QRect& freeArea);
    void PutPanelInScrollArea();
    // What a screen reader says of the holder's photo.
    static const QString kPhotoName;

    // Settings.
    void getMainINI();
    FileOutcome setMainINI();
    void getConfigINI();

    // The temporary photo of the last read.
    static QString PhotoFile();

    // The engine's host: the choices of a read, the typing.
    ReadChoices Choices() override;
    bool ReadsOnInsertion() override;
    void Type(const CardReadPtr& read, const ReadChoices& choices) override;
    // The template record empties the clipboard, as Fill Form typing does.
    void ClearClipboard();

    std::filesystem::path SettingsFile;
    OptionsSettings Config;
    // The MAIN settings as the widgets show them, kept up to date by them:
    // what a read takes and what the exit writes. QUICKREAD and READER are
    // loaded with the options.
    MainSettings Main;
    // The data panel shows a read (it is empty once the card has gone).
    bool PanelFilled = false;
    bool ActivatedOnce = false;
    std::unique_ptr<Ui::TForm1> ui;
    // Status bar panel 0 while the first reader is missing, and while the
    // PC/SC service does not run.
    static const QString kNoReader;
    static const QString kNoService;
    static constexpr int kLogPanelLines = 10000;
    void FormCreate();
    void ConnectControls();
    void ConnectSettingsModel();
    void ConnectValueLabels();
    void ConnectEngine();
    void CreateTray();
    bool PrepareKeySender();
    void TellAskingTheDesktop();
    void LoseKeySender(const QString& reason);
    void ReleaseKeySender();
    void ShowState();
    void ShowTray();
    bool IsAutomatic() const;
    void EndReadStage();
    void SetStatus(int panel, const QString& text);
    AgeMode SelectedAgeMode() const;
    void ShowFileError(const QString& message);
    void TellInFillFormMode(const QString& message);
    void ReportOutcome(const FileOutcome& outcome);

    // What the engine tells.
    void PCSCReaderFound(const QString& name);
    void PCSCReaderRemoved();
    void PCSCReaderStateChange();
    void PCSCCardInsert(const QString& reader, const QString& atr);
    void ShowCardInserted(const QString& reader, const QString& atr);
    void ShowReadStarted(const QString& reader);
    void PCSCCardRemove(const QString& reader);
    void PCSCCardError(const QString& name);
    void CardTypeFound(int type);
    void StageStarted(ReadStage stage);
    void ShowDataRead(const CardReadPtr& read);
    void ShowPhotoRead(const CardReadPtr& read, const QImage& picture);
    void ShowEndBeforeData(bool cardIn);
    void RefuseCard(const QString& typeName);
    void TellUnreadableCard();

    std::unique_ptr<ReadingEngine> ReadEngine;
    std::array<QLabel*, 3> StatusPanels{};
    std::unique_ptr<KeySender> Keys;
    SystemClipboard Clipboard;
    std::unique_ptr<PlaybackClipboard> OwnClipboard; // the key sender's, where it has one
    std::unique_ptr<TemplatePlayer> Player;
    bool AskingForKeys = false; // the desktop's consent dialog is open
    std::unique_ptr<TrayStandInWindow> TrayStandIn;
    std::unique_ptr<QMenu> TrayMenu;
    QString BalloonTitle;
    MainWindowState Modes;
    CardReadPtr Shown;
    // Where the keyboard was when the toolbar went off for a read.
    QPointer<QWidget> FocusBeforeRead;
    // The read under way found a card that answers none of the known kinds.
    bool Unreadable = false;
    // The reader whose card the panels and the card-status label tell of.
    QString ShownReader;
    QDialog* OptionsDialog = nullptr;
    QDialog* AboutDialog = nullptr;
};
