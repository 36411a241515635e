// The main window's data panel: clearing, showing a read, the ages.

#include "ui_main_window.h"
#include "windows/main_window.h"

#include "output/current_moment.h"
#include "output/result_display.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

AgeMode TForm1::SelectedAgeMode() const {
    return Main.YEARSOLD ? AgeMode::RoundedUp : AgeMode::YearsAndMonths;
}

ReadChoices TForm1::Choices() {
    return ChoicesFrom(Main, Config, Main.PATH);
}

void TForm1::ClearClipboard() {
    if (OwnClipboard) {
        OwnClipboard->Clear();
    } else {
        QGuiApplication::clipboard()->clear();
    }
}

void TForm1::ShowDataRead(const CardReadPtr& read) {
    Shown = read;
    ShowCardData(false);
    if (Config.LOGSTYLE == 1) {
        ClearClipboard();
    }
}

// Clear empties the panel. Show fills it with the read on show; what follows
// (the photo stage, or else the typing of Fill Form) is the engine's.
void TForm1::ShowCardData(bool clear) {
    PanelFilled = !clear;
    if (clear) {
        for (QLabel* label :
             {ui->lbNID,   ui->lbTName,  ui->lbEName,  ui->lbBirth1,  ui->lbBirth2, ui->lbSex,
              ui->lbSex2,  ui->lbRel,    ui->lbAge,    ui->lbOAge,    ui->lbAddr1,  ui->lbAddr2,
              ui->lbIssue, ui->lbIssue2, ui->lbExpire, ui->lbExpire2, ui->lbCardNo, ui->lbOrg,
              ui->lbDoc,   ui->lbType,   ui->lbVer,    ui->lbDate,    ui->lbTime}) {
            label->clear();
        }
        ui->MyPIC->clear();
        ui->myQR->SetText(QStringLiteral("KORAVEN"));
        QFile::remove(PhotoFile());
        // The record stays for printing; the photo of the read goes with the
        // temporary file.
        if (Shown && !Shown->Photo.empty()) {
            Shown = WithPhoto(Shown, {});
        }
        return;
    }
    if (!Shown) {
        return;
    }
    const DisplayTextSet texts =
        DisplayTexts(Shown->Record, Config.CIDSTYLE, Config.DATESTYLE, CurrentDate());
    ui->lbNID->setText(Text(texts.NID));
    ui->lbTName->setText(Text(texts.TName));
    ui->lbEName->setText(Text(texts.EName));
    ui->lbBirth1->setText(Text(texts.Birth1));
    ui->lbBirth2->setText(Text(texts.Birth2));
    ui->lbSex->setText(Text(texts.Sex));
    ui->lbSex2->setText(Text(texts.Sex2));
    ui->lbRel->setText(Text(texts.Rel));
    ui->lbOAge->setText(Text(texts.OAge));
    ui->lbAge->setText(Text(texts.Age));
    ui->lbAddr1->setText(Text(texts.Addr1));
    ui->lbAddr2->setText(Text(texts.Addr2));
    ui->lbIssue->setText(Text(texts.Issue));
    ui->lbIssue2->setText(Text(texts.Issue2));
    ui->lbExpire->setText(Text(texts.Expire));
    ui->lbExpire2->setText(Text(texts.Expire2));
    ui->lbCardStat->setText(Text(texts.CardStat));
    ui->lbCardNo->setText(Text(texts.CardNo));
    ui->lbOrg->setText(Text(texts.Org));
    ui->lbDoc->setText(Text(texts.Doc));
    ui->lbVer->setText(Text(texts.Ver));
    ui->lbDate->setText(Text(texts.Date));
    ui->lbTime->setText(Text(texts.Time));
}

// The ages on show follow the age option; the read's log line keeps the ages
// of its moment.
void TForm1::ckAgeChange() {
    if (!PanelFilled || !Shown) {
        return;
    }
    auto read = std::make_shared<CardRead>(*Shown);
    RecomputeAges(read->Record, SelectedAgeMode(), CurrentDate());
    Shown = read;
    ui->lbOAge->setText(Text(AgeWithUnit(read->Record.AGECARD)));
    ui->lbAge->setText(Text(AgeWithUnit(read->Record.AGENOW)));
}
