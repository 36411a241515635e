#include "windows/about_dialog.h"
#include "ui_about_dialog.h"
#include "windows/designed_colours.h"

#include "windows/about_texts.h"
#include "windows/dialog_pictures.h"

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmAbout>()) {
    ui->setupUi(this);
    KeepDesignedColours(*this);
    setObjectName(QStringLiteral("frmAbout"));
    QFont font(QStringLiteral("Loma"));
    font.setPixelSize(13);
    setFont(font);
    setWindowIcon(AboutIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(467, 329);

    ui->Memo1->setHtml(AboutDetailsHtml());
    ui->Image1->setPixmap(AboutBackground(ui->Image1->width(), ui->Image1->height()));
    ui->Image2->setPixmap(SupportPicture());
    ui->Image3->setPixmap(ContactPicture());
    ui->lbFree->setText(AboutFreeOfChargeText());
    ui->lbDonate->setText(AboutSupportText());
    ui->lbContact->setText(AboutContactText());
    connect(ui->btClose, &QPushButton::clicked, this, &TfrmAbout::btCloseClick);
}

void TfrmAbout::btCloseClick() {
    close();
}

// Defined here because unique_ptr needs the complete Ui::TfrmAbout to delete it, and the header
// only declares that type.
TfrmAbout::~TfrmAbout() = default;
