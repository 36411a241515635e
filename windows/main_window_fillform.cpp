// The main window's Fill Form mode: the window waits in the system tray and
// each read is typed into the window that has the keyboard focus.

#include "ui_main_window.h"
#include "windows/main_window.h"

#include "fillform/key_sender_choice.h"
#include "output/jpeg_image.h"
#include "windows/confirm_dialog.h"
#include "windows/pictures.h"
#include "windows/read_failure_words.h"
#include "windows/tray_stand_in.h"

#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

void TForm1::CreateTray() {
    myTray.setIcon(ProgramIcon());
    myTray.setToolTip(QStringLiteral("KORAVEN fill form mode"));
    BalloonTitle = windowTitle() + QStringLiteral("-Fill form mode");
    connect(&myTray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick) {
                    myTrayDblClick();
                }
            });
    // The keyboard's way back: the tray icon's menu.
    TrayMenu = std::make_unique<QMenu>();
    TrayMenu->setObjectName(QStringLiteral("TrayMenu"));
    connect(TrayMenu->addAction(QStringLiteral("กลับสู่หน้าต่างโปรแกรม")), &QAction::triggered, this,
            &TForm1::myTrayDblClick);
    myTray.setContextMenu(TrayMenu.get());
    connect(ui->btnFillform, &QAction::triggered, this, &TForm1::btnFillformClick);
}

bool TForm1::IsFillFormMode() const {
    return Modes.FillFormMode;
}

// Fill Form mode shows the tray icon, or the window standing in for it where
// the desktop has no system tray.
void TForm1::ShowTray() {
    const bool trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    myTray.setVisible(Modes.FillFormMode && trayAvailable);
    if (Modes.FillFormMode && !trayAvailable && !TrayStandIn) {
        TrayStandIn = std::make_unique<TrayStandInWindow>([this] { myTrayDblClick(); });
    }
    if (TrayStandIn) {
        TrayStandIn->setVisible(Modes.FillFormMode && !trayAvailable);
    }
}

void TForm1::btnFillformClick() {
    if (Confirm(this, QStringLiteral("โหมด Fill Form จำเป็นต้องเก็บหน้าแสดงผลหลักไปไว้ที่ System "
                                     "Tray เพื่อทำงานเบื้องหลัง ต้องการทำต่อหรือไม่ ?"))) {
        enterFillFormMode();
    }
}

// Keys can only be typed into other programs where the session lets this
// program send them; otherwise the user is told why, and the mode is not
// entered, so that the window is never hidden for nothing. The desktop may
// ask the user first, in a dialog of its own; meanwhile the event loop runs,
// and a second entry waits for the first.
bool TForm1::PrepareKeySender() {
    if (Player) {
        return true;
    }
    if (AskingForKeys) {
        return false;
    }
    AskingForKeys = true;
    KeySenderChoice choice = ChooseKeySender(ReadMainSettings(SettingsFile, {}).Value.KEYSENDER,
                                             [this] { TellAskingTheDesktop(); });
    AskingForKeys = false;
    statusBar()->clearMessage();
    if (!choice.Sender) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Fill Form cannot type into other programs here: ") +
                                 choice.Reason);
        return false;
    }
    Keys = std::move(choice.Sender);
    OwnClipboard = std::move(choice.Clipboard);
    Player = std::make_unique<TemplatePlayer>(*Keys, OwnClipboard ? *OwnClipboard : Clipboard);
    Keys->WhenLost([this](const QString& reason) {
        QTimer::singleShot(0, this, [this, reason] { LoseKeySender(reason); });
    });
    return true;
}

// Said in the window before the desktop's dialog appears, so that the user
// knows whose question it is.
void TForm1::TellAskingTheDesktop() {
    const QString word = QStringLiteral("Fill Form asks the desktop for leave to press keys in "
                                        "other programs: allow it in the desktop's dialog.");
    AddLog(word);
    statusBar()->showMessage(word);
}

// The desktop took the permission back: Fill Form mode is left, and the
// user is told why, in the window that comes back.
void TForm1::LoseKeySender(const QString& reason) {
    if (Modes.FillFormMode) {
        myTrayDblClick();
    }
    ReleaseKeySender();
    AddLog(reason);
    QMessageBox::warning(this, windowTitle(), reason + QStringLiteral(" Fill Form mode was left."));
}

// The sender lives as long as Fill Form mode (the desktop's permission with
// it), but not shorter than a typing that still runs.
void TForm1::ReleaseKeySender() {
    if (Player && Player->IsPlaying()) {
        return;
    }
    Player.reset();
    OwnClipboard.reset();
    Keys.reset();
}

void TForm1::enterFillFormMode() {
    if (!PrepareKeySender()) {
        return;
    }
    if (!IsAutomatic()) {
        Modes.autoForFillForm = true;
        btRUNClick();
    }
    hide();
    Modes.FillFormMode = true;
    ShowState();
    if (myTray.isVisible()) {
        myTray.showMessage(BalloonTitle, QStringLiteral("ดับเบิลคลิกที่ไอคอนนี้เพื่อกลับสู่หน้าต่างโปรแกรม"),
                           QSystemTrayIcon::Information, 2000);
    }
}

// Messages of Fill Form mode go to the tray balloon or the stand-in window,
// and to the log panel: a message box would take the keyboard focus, and the
// keys meant for the form being filled would go into it.
void TForm1::TellInFillFormMode(const QString& message) {
    AddLog(message);
    if (myTray.isVisible()) {
        myTray.showMessage(BalloonTitle, message, QSystemTrayIcon::Warning, 10000);
    } else if (TrayStandIn) {
        TrayStandIn->ShowMessage(message);
    }
}

void TForm1::BringForward() {
    if (Modes.FillFormMode) {
        myTrayDblClick();
        return;
    }
    showNormal();
    raise();
    activateWindow();
}

// In Fill Form mode nothing is typed for a read that did not end whole: the
// user at the counter hears it from the tray, not from an empty form.
// A whole read takes an earlier failure's words off the stand-in window:
// they no longer tell of the card at hand.
void TForm1::TellFailedRead(const CardReadPtr& read) {
    if (!Modes.FillFormMode) {
        return;
    }
    if (read->End == ReadEnd::Incomplete) {
        TellInFillFormMode(QStringLiteral("อ่านบัตรไม่สำเร็จ จึงไม่ได้พิมพ์ข้อมูล "
                                          "กรุณาเสียบบัตรใหม่อีกครั้ง (") +
                           ThaiWordsFor(read->Fault) + QStringLiteral(")"));
    } else if (TrayStandIn) {
        TrayStandIn->ClearMessage();
    }
}

void TForm1::myTrayDblClick() {
    Modes.FillFormMode = false;
    ReleaseKeySender();
    ShowState();
    setWindowState(Qt::WindowNoState);
    if (Modes.autoForFillForm) {
        btRUNClick();
        Modes.autoForFillForm = false;
    }
    if (!IsAutomatic()) {
        ui->DisconnectButton->show();
    }
    ui->TBar->setEnabled(true);
    ui->btPrint->setEnabled(true);
    show();
    raise();
    activateWindow();
    FollowLogEnd();
}

// Lines added while the window was hidden leave the log's view short of its
// end, and a view not at its end stops following new lines: it is brought
// there once the shown window has its size.
void TForm1::FollowLogEnd() {
    QTimer::singleShot(0, this, [this] {
        QScrollBar* bar = ui->LogMemo->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}

// Types the read into the focused window when Fill Form mode waits for
// reads. The read is held here until its typing ends, whatever happens to the
// window meanwhile.
void TForm1::Type(const CardReadPtr& read, const ReadChoices& choices) {
    if (!Modes.TemplateHasText || !IsFillFormMode() || !Player) {
        return;
    }
    Player->playTemplate(read->TemplateText, read->Record, choices.Options.Styles(),
                         PlaybackPhoto{read->PhotoWanted, DecodeJpeg(read->Photo).ValueOrEmpty()});
    if (!Modes.FillFormMode) {
        ReleaseKeySender();
    }
}
