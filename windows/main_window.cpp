#include "windows/main_window.h"
#include "ui_main_window.h"

#include "output/file_error_message.h"
#include "windows/confirm_dialog.h"
#include "windows/console_controls.h"
#include "windows/designed_colours.h"
#include "windows/pictures.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>

#include <initializer_list>

namespace {

// The controls go into a window of their own that never opens, out of what
// screen readers find. Left in the panel, they would be found there, and Qt
// tells the entries of a hidden list as showing.
void KeepOutOfSight(QWidget* owner, std::initializer_list<QWidget*> controls) {
    auto* unopened = new QWidget(owner, Qt::Window);
    unopened->setObjectName(QStringLiteral("NeverShown"));
    for (QWidget* control : controls) {
        control->setParent(unopened);
    }
}

} // namespace

const QString TForm1::kNoReader = QStringLiteral("No Smartcard Reader installed.");
const QString TForm1::kNoService = QStringLiteral("PC/SC service is not running.");
const QString TForm1::kPhotoName = QStringLiteral("ภาพถ่ายผู้ถือบัตร");

TForm1::TForm1(std::filesystem::path settingsFile, QWidget* parent)
    : QMainWindow(parent), SettingsFile(std::move(settingsFile)),
      ui(std::make_unique<Ui::TForm1>()) {
    ui->setupUi(this);
    // Runs after the initializers because it reads the SettingsFile member; the constructor's
    // parameter has been moved from by then.
    FormCreate();
}

TForm1::~TForm1() {
    // The engine goes first: nothing it tells may reach a window half gone.
    ReadEngine->disconnect(this);
    // The engine was given this window as its host, so it is destroyed here, while all the
    // window's members still exist.
    ReadEngine.reset();
}

void TForm1::FormCreate() {
    const QString caption = QStringLiteral("KORAVEN 2.3 : โปรแกรมอ่านบัตรประชาชนไทย");
    setWindowTitle(caption);
    setWindowIcon(ProgramIcon());
    setFixedSize(710, 599);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        PlaceOnScreen(screen->availableGeometry());
    }
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // The details panel takes the rest of the bar, at least its 200 pixels:
    // an answer to reset is long.
    for (int panel = 0; panel < 3; ++panel) {
        StatusPanels[panel] = new QLabel(this);
        StatusPanels[panel]->setObjectName(QStringLiteral("sBarPanel%1").arg(panel));
        if (panel < 2) {
            StatusPanels[panel]->setFixedWidth(std::array{250, 150}[panel]);
        } else {
            StatusPanels[panel]->setMinimumWidth(200);
        }
        statusBar()->addWidget(StatusPanels[panel], panel < 2 ? 0 : 1);
    }
    // Card, file and settings texts are shown as they are, never as markup.
    for (QLabel* label : findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
    }
    StatusPanels[0]->setAlignment(Qt::AlignCenter);
    StatusPanels[0]->setLayoutDirection(Qt::RightToLeft);
    StatusPanels[1]->setAlignment(Qt::AlignCenter);
    statusBar()->setSizeGripEnabled(false);

    ui->btAutoSave->setIcon(ToolbarImage(4));
    ui->btReadPic->setIcon(ToolbarImage(14));
    ui->btPrint->setIcon(ToolbarImage(10));
    ui->btnOption->setIcon(ToolbarImage(12));
    ui->btInfo->setIcon(ToolbarImage(20));
    ui->btnFillform->setIcon(ToolbarImage(2));
    ui->btnStart->setIcon(ReadButtonImage());
    ui->btnStart->setIconSize(QSize(32, 32));
    for (QAction* action : ui->TBar->actions()) {
        if (QWidget* button = ui->TBar->widgetForAction(action)) {
            button->setCursor(Qt::PointingHandCursor);
        }
    }
    for (const char* command : kConsoleCommands) {
        ui->CommandComboBox->addItem(command);
    }
    ui->CommandComboBox->setEditText(QStringLiteral("CommandComboBox"));
    KeepOutOfSight(this, {ui->ReaderListBox, ui->ConnectSharedButton, ui->CommandComboBox,
                          ui->TransmitButton});

    KeepDesignedColours(*ui->Panel1);
    SetUpKeyboard();
    NameControls();

    ui->LogMemo->clear();
    // A program that runs for months keeps the last lines only: older ones
    // leave the panel (no file keeps the panel's lines).
    ui->LogMemo->setMaximumBlockCount(kLogPanelLines);
    ShowCardData(true);
    SetStatus(0, kNoReader);
    ActivatedOnce = false;
    ShowState();
    getMainINI();
    ReadEngine = std::make_unique<ReadingEngine>(SettingsFile, static_cast<ReadHost&>(*this));
    ConnectEngine();
    UpdateControls();
    getConfigINI();
    ConnectControls();
    CreateTray();
}

// Centred in the screen's free area. A free area smaller than the window (a
// laptop's screen at 125 % or 150 %) gets a window that fits, with its panel
// in a scroll area: the status bar and the toolbar stay in view.
void TForm1::PlaceOnScreen(const QRect& freeArea) {
    // The window manager's frame is not known before the window is shown.
    const QSize frame(16, 40);
    const QSize room = freeArea.size() - frame;
    if (room.width() < width() || room.height() < height()) {
        PutPanelInScrollArea();
        setFixedSize(std::min(width(), room.width()), std::min(height(), room.height()));
    }
    const QSize margin = (freeArea.size() - size() - frame) / 2;
    move(freeArea.topLeft() + QPoint(std::max(margin.width(), 0), std::max(margin.height(), 0)));
}

void TForm1::PutPanelInScrollArea() {
    const int panelHeight =
        height() - ui->TBar->sizeHint().height() - statusBar()->sizeHint().height();
    QWidget* panel = takeCentralWidget();
    panel->setFixedSize(width(), panelHeight);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("PanelScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(panel);
    setCentralWidget(scroll);
}

void TForm1::ConnectControls() {
    ConnectSettingsModel(); // first: the handlers below read the model
    connect(ui->btRUN, &QAction::triggered, this, &TForm1::btRUNClick);
    // triggered comes from user activation and not from setChecked, so a checked state set by the
    // program does not run this handler. The model listens to toggled instead, which reports both.
    connect(ui->btAutoSave, &QAction::triggered, this, &TForm1::btAutoSaveClick);
    connect(ui->btReadPic, &QAction::triggered, this, &TForm1::btReadPicClick);
    connect(ui->btPrint, &QAction::triggered, this, &TForm1::btPrintClick);
    connect(ui->btnOption, &QAction::triggered, this, &TForm1::btnOptionClick);
    connect(ui->btInfo, &QAction::triggered, this, &TForm1::btInfoClick);
    connect(ui->btnStart, &QPushButton::clicked, this, &TForm1::btnStartClick);
    connect(ui->DisconnectButton, &QPushButton::clicked, this, &TForm1::DisconnectButtonClick);
    connect(ui->ConnectSharedButton, &QPushButton::clicked, this,
            &TForm1::ConnectSharedButtonClick);
    connect(ui->TransmitButton, &QPushButton::clicked, this, &TForm1::TransmitButtonClick);
    // Each edit of the command can change whether Transmit is usable, so the controls are worked
    // out again on every change.
    connect(ui->CommandComboBox, &QComboBox::editTextChanged, this, &TForm1::UpdateControls);
    connect(ui->ReaderListBox, &QListWidget::currentItemChanged, this,
            &TForm1::ReaderListBoxChange);
    connect(ui->btnSelFolder, &QPushButton::clicked, this, &TForm1::btnSelFolderClick);
    connect(ui->ckAge, &QCheckBox::toggled, this, &TForm1::ckAgeChange);
    const std::array boxes{ui->ckCust1, ui->ckCust2, ui->ckCust3, ui->ckCust4};
    for (int number = 1; number <= 4; ++number) {
        // The number is captured by value, as the loop variable is gone when the signal arrives.
        // It counts from 1: number 3 is boxes[2], ckCust3, and enables txtCustom3.
        connect(boxes[number - 1], &QCheckBox::toggled, this,
                [this, number] { CkCustChange(number); });
    }
    ConnectValueLabels();
}

// Each widget that shows a MAIN setting keeps the window's model of it, by
// the user's hand or the program's.
void TForm1::ConnectSettingsModel() {
    connect(ui->btAutoSave, &QAction::toggled, this, [this](bool on) { Main.AUTOSAVE = on; });
    connect(ui->btReadPic, &QAction::toggled, this, [this](bool on) { Main.PICTURE = on; });
    connect(ui->ckAge, &QCheckBox::toggled, this, [this](bool on) { Main.YEARSOLD = on; });
    const std::array boxes{ui->ckCust1, ui->ckCust2, ui->ckCust3, ui->ckCust4};
    const std::array edits{ui->txtCustom1, ui->txtCustom2, ui->txtCustom3, ui->txtCustom4};
    for (std::size_t n = 0; n < 4; ++n) {
        // The model counts from 0, so ckCust1 and txtCustom1 go to CUST[0] and CUSTTXT[0].
        connect(boxes[n], &QCheckBox::toggled, this, [this, n](bool on) { Main.CUST[n] = on; });
        connect(edits[n], &QLineEdit::textChanged, this,
                [this, n](const QString& text) { Main.CUSTTXT[n] = text.toStdString(); });
    }
    connect(ui->txtDataPath, &QLineEdit::textChanged, this,
            [this](const QString& text) { Main.PATH = text.toStdString(); });
}

void TForm1::SetStatus(int panel, const QString& text) {
    StatusPanels[panel]->setText(text);
}

void TForm1::AddLog(const QString& line) {
    ui->LogMemo->appendPlainText(line);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window that the platform never activates (no window manager) must
    // still start watching the readers.
    if (!ActivatedOnce) {
        // Zero delay puts the call off until control is back in the event loop, after the show
        // event. A real activation may come first; FormActivate then ignores the second call.
        QTimer::singleShot(0, this, &TForm1::FormActivate);
    }
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The event comes both when the window gains and when it loses activation; only the gain
    // counts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    }
}

// The work of the first activation: watching the readers and, with
// AUTOFILL, entering Fill Form mode. Later activations (a dialog closed, the
// window shown again from the tray) do nothing here: with AUTOFILL on,
// showing the window from the tray would otherwise send it straight back.
void TForm1::FormActivate() {
    if (ActivatedOnce) {
        return;
    }
    ActivatedOnce = true;
    // The keyboard starts at the toolbar (the read button is disabled until
    // a card is in, and has Ctrl+R).
    ui->TBar->widgetForAction(ui->btRUN)->setFocus(Qt::OtherFocusReason);
    ReadEngine->Start();
    if (Config.AUTOFILL && Modes.TemplateHasText) {
        enterFillFormMode();
    }
}

bool TForm1::IsAutomatic() const {
    return Modes.IsAutomatic();
}

// The one place where the modes reach the widgets that show them.
void TForm1::ShowState() {
    const int runMode = Modes.RunMode;
    ui->btRUN->setProperty("tag", runMode);
    ui->btRUN->setProperty("imageIndex", runMode);
    ui->btRUN->setIcon(ToolbarImage(runMode));
    SetTip(ui->btRUN,
           QStringLiteral("โหมดการทำงาน ") +
               (Modes.IsAutomatic() ? QStringLiteral("- Automatic") : QStringLiteral("- Manual")));
    ui->btnStart->setVisible(!Modes.IsAutomatic());
    ui->btnFillform->setProperty("tag", Modes.TemplateNumber);
    ui->btnFillform->setEnabled(Modes.TemplateHasText);
    ShowTray();
}

void TForm1::btRUNClick() {
    // Modes does not notify the widgets, so the switch between 0 and 1 is followed by ShowState.
    Modes.RunMode = Modes.IsAutomatic() ? 0 : 1;
    ShowState();
}

void TForm1::btAutoSaveClick() {
    const bool down = ui->btAutoSave->isChecked();
    AddLog(down ? QStringLiteral("Auto save file - ON") : QStringLiteral("Auto save file - OFF"));
    SetTip(ui->btAutoSave, QStringLiteral("บันทึกลงไฟล์ ") +
                               (down ? QStringLiteral("- เปิด") : QStringLiteral("- ปิด")));
}

void TForm1::btReadPicClick() {
    SetTip(ui->btReadPic,
           QStringLiteral("อ่านข้อมูลภาพถ่าย ") +
               (ui->btReadPic->isChecked() ? QStringLiteral("- เปิด") : QStringLiteral("- ปิด")));
}

// Until this is called both pointers are null: the info button then does nothing, and the options
// button only reloads the configuration.
void TForm1::SetDialogs(QDialog* options, QDialog* about) {
    OptionsDialog = options;
    AboutDialog = about;
}

void TForm1::btnOptionClick() {
    if (OptionsDialog != nullptr) {
        OptionsDialog->exec();
    }
    // The dialog's result is not looked at, so the configuration is read again however the dialog
    // was closed.
    getConfigINI();
}

void TForm1::btInfoClick() {
    if (AboutDialog != nullptr) {
        AboutDialog->exec();
    }
}

void TForm1::CkCustChange(int number) {
    const std::array boxes{ui->ckCust1, ui->ckCust2, ui->ckCust3, ui->ckCust4};
    const std::array edits{ui->txtCustom1, ui->txtCustom2, ui->txtCustom3, ui->txtCustom4};
    edits[number - 1]->setEnabled(boxes[number - 1]->isChecked());
}

void TForm1::btnSelFolderClick() {
    const QString chosen =
        QFileDialog::getExistingDirectory(this, QString(), ui->txtDataPath->text());
    // Cancelling the chooser returns an empty string, which keeps the current path. Where the
    // separator is a slash, "/data/cards/" becomes "/data/cards", while the length test leaves a
    // lone "/" whole.
    QString folder = chosen.isEmpty() ? ui->txtDataPath->text() : QDir::toNativeSeparators(chosen);
    if (folder.endsWith(QDir::separator()) && folder.size() > 1) {
        folder.chop(1);
    }
    // Setting the text also updates Main.PATH through textChanged, so no separate assignment is
    // needed.
    ui->txtDataPath->setText(folder);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Refused from the outset, so a return after "no" leaves the window open; only accept() at the
    // end lets it close.
    event->ignore();
    if (!Confirm(this, QStringLiteral("ท่านต้องการออกจากโปรแกรม ใช่หรือไม่ ?"))) {
        return;
    }
    // The program ends right after: a failed write is shown and acknowledged
    // first, or it would never be seen.
    if (const FileOutcome failed = setMainINI()) {
        ShowFileErrorMessageAndWait(this, QString::fromStdString(failed->Message));
    }
    // Reached even when the settings could not be written: a failed write is reported but does not
    // keep the program open.
    DisconnectButtonClick();
    event->accept();
}
