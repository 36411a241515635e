// The main window's data panel: clearing, showing a read, the ages.

#include "ui_main_window.h"
#include "windows/main_window.h"

#include "output/current_moment.h"
#include "output/result_display.h"
#include "windows/value_label.h"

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

std::array<QLabel*, 23> TForm1::ValueLabels() const {
    return {ui->lbNID,   ui->lbTName,  ui->lbEName,  ui->lbBirth1,  ui->lbBirth2, ui->lbSex,
            ui->lbSex2,  ui->lbRel,    ui->lbAge,    ui->lbOAge,    ui->lbAddr1,  ui->lbAddr2,
            ui->lbIssue, ui->lbIssue2, ui->lbExpire, ui->lbExpire2, ui->lbCardNo, ui->lbOrg,
            ui->lbDoc,   ui->lbType,   ui->lbVer,    ui->lbDate,    ui->lbTime};
}

// Clear empties the panel. Show fills it with the read on show; what follows
// (the photo stage, or else the typing of Fill Form) is the engine's.
void TForm1::ShowCardData(bool clear) {
    PanelFilled = !clear;
    if (clear) {
        for (QLabel* label : ValueLabels()) {
            ShowValue(*label, QString());
        }
        ui->MyPIC->clear();
        // The caption names what the code holds.
        ui->myQR->SetText(QStringLiteral("KORAVEN"));
        ui->lbQRinfo->setText(QStringLiteral("KORAVEN"));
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
    ShowValue(*ui->lbNID, Text(texts.NID));
    ShowValue(*ui->lbTName, Text(texts.TName));
    ShowValue(*ui->lbEName, Text(texts.EName));
    ShowValue(*ui->lbBirth1, Text(texts.Birth1));
    ShowValue(*ui->lbBirth2, Text(texts.Birth2));
    ShowValue(*ui->lbSex, Text(texts.Sex));
    ShowValue(*ui->lbSex2, Text(texts.Sex2));
    ShowValue(*ui->lbRel, Text(texts.Rel));
    ShowValue(*ui->lbOAge, Text(texts.OAge));
    ShowValue(*ui->lbAge, Text(texts.Age));
    ShowValue(*ui->lbAddr1, Text(texts.Addr1));
    ShowValue(*ui->lbAddr2, Text(texts.Addr2));
    ShowValue(*ui->lbIssue, Text(texts.Issue));
    ShowValue(*ui->lbIssue2, Text(texts.Issue2));
    ShowValue(*ui->lbExpire, Text(texts.Expire));
    ShowValue(*ui->lbExpire2, Text(texts.Expire2));
    ui->lbCardStat->setText(Text(texts.CardStat));
    ShowValue(*ui->lbCardNo, Text(texts.CardNo));
    ShowValue(*ui->lbOrg, Text(texts.Org));
    ShowValue(*ui->lbDoc, Text(texts.Doc));
    ShowValue(*ui->lbVer, Text(texts.Ver));
    ShowValue(*ui->lbDate, Text(texts.Date));
    ShowValue(*ui->lbTime, Text(texts.Time));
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
    ShowValue(*ui->lbOAge, Text(AgeWithUnit(read->Record.AGECARD)));
    ShowValue(*ui->lbAge, Text(AgeWithUnit(read->Record.AGENOW)));
}
