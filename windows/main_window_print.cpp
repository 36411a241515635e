// The main window's printing, remark and QR Code panel.

#include "ui_main_window.h"
#include "windows/main_window.h"

#include "output/file_error_message.h"
#include "output/jpeg_image.h"
#include "output/report_engine.h"
#include "output/report_template_path.h"
#include "output/report_values.h"
#include "platform/utf8_path.h"
#include "windows/remark_dialog.h"
#include "windows/value_label.h"

#include <QFileInfo>
#include <QMouseEvent>

std::optional<QString> TForm1::frReport1GetValue(const QString& name) const {
    static const ThaiNationalID kNoCard;
    const ReportSources sources{Shown ? Shown->Record : kNoCard, Config.CIDSTYLE, Config.DATESTYLE,
                                Config.YEARSTYLE, ui->picREM->text().toStdString()};
    const auto value = ReportVariableValue(name.toStdString(), sources);
    if (!value) {
        return std::nullopt;
    }
    return QString::fromStdString(*value);
}

void TForm1::frReport1EnterRect(ReportObject& object) const {
    if (object.Kind != ReportObjectKind::Picture || object.Name != QStringLiteral("MyPIC")) {
        return;
    }
    // Set both ways, so that a read without a photo hides the picture. Clearing the panel drops
    // the photo but keeps the record, and such a print has its texts and no picture.
    object.Visible = Shown && !Shown->Photo.empty();
    if (object.Visible) {
        object.Picture = DecodeJpeg(Shown->Photo).ValueOrEmpty();
    }
}

void TForm1::btPrintClick() {
    const auto reportTemplate = ReportTemplatePath(
        ReportTemplateFolders::OfProcess(QCoreApplication::applicationDirPath().toStdString()));
    Report report;
    if (const auto error =
            report.LoadFromFile(QString::fromStdString(platform::Utf8Path(reportTemplate)))) {
        ShowFileErrorMessageAndWait(this, QStringLiteral("The report template cannot be used: ") +
                                              error->Describe());
        return;
    }
    report.SetGetValue([this](const QString& name) { return frReport1GetValue(name); });
    report.SetEnterRect([this](ReportObject& object) { frReport1EnterRect(object); });
    report.ShowPreview(this);
}

void TForm1::picREMDblClick() {
    if (const auto text = AskForRemark(this, ui->picREM->text())) {
        ui->picREM->setText(*text);
        Main.REMARK = text->toStdString();
    }
}

// A value label put into the QR Code: its text as shown (the whole address
// for the first address line), or the placeholder "-" before any read.
void TForm1::ShowInQRCode(QLabel* label) {
    const QString caption = CaptionOf(label);
    if (caption.isEmpty()) {
        return;
    }
    QString text = label == ui->lbAddr1 && Shown ? QString::fromStdString(Shown->Record.ADDRESS)
                                                 : WholeValue(*label);
    if (label->text().isEmpty()) {
        text = QStringLiteral("-");
    }
    ui->myQR->SetText(text);
    ui->lbQRinfo->setText(caption);
}

// What a value that can go into the QR Code is, as the caption under the code
// says it; empty for any other label.
QString TForm1::CaptionOf(const QLabel* label) {
    static const std::map<QString, QString> kCaptions{
        {"lbNID", " Identification Number"},
        {"lbTName", "ชื่อตัวและชื่อสกุล"},
        {"lbEName", " Full name"},
        {"lbBirth1", "เกิดวันที่"},
        {"lbBirth2", " Date of Birth"},
        {"lbSex", "เพศ"},
        {"lbSex2", " Sex"},
        {"lbAddr1", "ที่อยู่ขณะขอมีบัตร"},
        {"lbIssue", "วันออกบัตร"},
        {"lbIssue2", " Date of Issue"},
        {"lbExpire", "วันบัตรหมดอายุ"},
        {"lbExpire2", " Date of Expiry"},
    };
    const auto caption = kCaptions.find(label->objectName());
    return caption == kCaptions.end() ? QString() : caption->second;
}

std::array<QLabel*, 12> TForm1::ClickableLabels() const {
    return {ui->lbNID,  ui->lbTName, ui->lbEName, ui->lbBirth1, ui->lbBirth2, ui->lbSex,
            ui->lbSex2, ui->lbAddr1, ui->lbIssue, ui->lbIssue2, ui->lbExpire, ui->lbExpire2};
}

void TForm1::ConnectValueLabels() {
    for (QLabel* label : ClickableLabels()) {
        label->installEventFilter(this);
    }
    ui->picREM->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (label != nullptr && ActivateByKey(label, event)) {
        return true;
    }
    if (label == ui->picREM && event->type() == QEvent::MouseButtonDblClick) {
        picREMDblClick();
        return true;
    }
    if (label != nullptr && label != ui->picREM && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ShowInQRCode(label);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
