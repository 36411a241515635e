#include "windows/tray_stand_in.h"

#include "windows/pictures.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TrayStandInWindow::TrayStandInWindow(std::function<void()> back)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), Back(std::move(back)) {
    setObjectName(QStringLiteral("TrayStandIn"));
    setWindowTitle(QStringLiteral("KORAVEN fill form mode"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    auto* button = new QPushButton(QStringLiteral("KORAVEN: กลับสู่หน้าหลัก"), this);
    button->setIcon(ProgramIcon());
    button->setDefault(true);
    layout->addWidget(button);
    Message = new QLabel(this);
    Message->setObjectName(QStringLiteral("TrayStandInMessage"));
    Message->setTextFormat(Qt::PlainText);
    Message->setWordWrap(true);
    Message->hide();
    layout->addWidget(Message);
    connect(button, &QPushButton::clicked, this, [this] { Back(); });
}

void TrayStandInWindow::ShowMessage(const QString& message) {
    Message->setText(message);
    Message->show();
    adjustSize();
}

void TrayStandInWindow::ClearMessage() {
    Message->clear();
    Message->hide();
    adjustSize();
}

// Closing the window would leave the program hidden with no way back.
void TrayStandInWindow::closeEvent(QCloseEvent* event) {
    // The window stays open unless Back itself hides it.
    event->ignore();
    Back();
}
