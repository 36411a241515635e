#include "windows/splash_window.h"
#include "ui_splash_window.h"
#include "windows/designed_colours.h"

#include "windows/dialog_pictures.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

TfrmSplash::TfrmSplash(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmSplash>()) {
    ui->setupUi(this);
    KeepDesignedColours(*this);
    setObjectName(QStringLiteral("frmSplash"));
    // A window of its own rather than a dialog, so that the task bar lists it
    // under the application's title.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(589, 235);
    QFont font(QStringLiteral("Loma"));
    font.setPixelSize(13);
    setFont(font);
    ui->Image1->setPixmap(SplashBackground());
    ui->Image2->setPixmap(SplashEmblem());
    ui->Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&Timer1, &QTimer::timeout, this, &TfrmSplash::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TfrmSplash::Timer2Timer);
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmSplash::Button1Click);
    Timer1.setInterval(25);
    Timer2.setInterval(20000);
    Timer2.setSingleShot(true);
    Timer2.start();
    FormCreate();
}

void TfrmSplash::FormCreate() {
    ui->pBar->setValue(1);
    Timer1.start();
}

void TfrmSplash::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Subtracts the window's own centre to get its top left corner: on a 1920x1080 screen at
        // the origin, (959,539) - (294,117) gives (665,422).
        move(screen->geometry().center() - rect().center());
    }
}

void TfrmSplash::Timer1Timer() {
    ui->pBar->setValue(ui->pBar->value() + 1);
    if (ui->pBar->value() >= ui->pBar->maximum()) {
        ui->Button1->show();
        ui->pBar->hide();
        Timer1.stop();
        ui->Button1->setFocus();
    }
}

void TfrmSplash::Timer2Timer() {
    // Closing only hides the dialog by default, so a bar still filling would go on ticking.
    Timer1.stop();
    close();
}

void TfrmSplash::Button1Click() {
    close();
}

// Defined here, where Ui::TfrmSplash is complete, as unique_ptr needs to delete it.
TfrmSplash::~TfrmSplash() = default;

void TfrmSplash::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject the dialog on Escape; other keys keep their usual handling.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
