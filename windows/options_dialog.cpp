#include "windows/options_dialog.h"
#include "ui_options_dialog.h"

#include "card/formatting.h"
#include "output/file_error_message.h"
#include "settings/settings.h"
#include "settings/template_store.h"
#include "windows/dialog_pictures.h"
#include "windows/labelled_lists.h"

#include <QDate>
#include <QEvent>
#include <QLineEdit>
#include <QStyle>

#include <string>
#include <utility>

namespace {

// A stored value that has no entry in its list (-1 included) shows the
// key's default entry instead of an empty list, so that "ตกลง" always stores
// a value that every reader understands and never turns a stray number into
// -1. The same holds for the data type.
void SelectEntry(QComboBox* list, int stored, int defaultEntry = 0) {
    list->setCurrentIndex(stored >= 0 && stored < list->count() ? stored : defaultEntry);
}

// 1 January of this year in a date style, as the formatter writes card dates.
QString DatePreview(int dateStyle, bool thaiCalendar) {
    if (dateStyle < 0) {
        return QStringLiteral("ค่าเริ่มต้นระบบ");
    }
    const int buddhistYear = QDate::currentDate().year() + 543;
    const std::string cardDate = std::to_string(buddhistYear) + "0101";
    return QString::fromStdString(formatDate(cardDate, dateStyle, thaiCalendar));
}

QFont DialogFont() {
    QFont font(QStringLiteral("Loma"));
    font.setPixelSize(12);
    return font;
}

} // namespace

TfrmOption::TfrmOption(std::filesystem::path settingsFile, DesignerOpener openDesigner,
                       QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmOption>()),
      SettingsFile(std::move(settingsFile)), OpenDesigner(std::move(openDesigner)) {
    NameListsByTheirLabels();
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmOption"));
    setFont(DialogFont());
    for (QGroupBox* group : {ui->GroupBox1, ui->GroupBox2, ui->GroupBox3}) {
        group->setStyleSheet(
            QStringLiteral("QGroupBox#%1 { font-weight: bold; }").arg(group->objectName()));
    }
    setWindowIcon(OptionsIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The quick read's row lies between the established controls and the
    // buttons, and the automatic Fill Form tick keeps its place while hidden,
    // so that choosing a template moves nothing.
    setFixedSize(321, 454 + kAddedHeight);
    QSizePolicy keepPlace = ui->ckAutoRun->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    ui->ckAutoRun->setSizePolicy(keepPlace);
    // The reader is typed into the list's own line, which its label does not
    // name.
    ui->cbReader->lineEdit()->setAccessibleName(ui->lbReader->text());
    ConnectControls();
}

void TfrmOption::ConnectControls() {
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmOption::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TfrmOption::Button2Click);
    connect(ui->cbDateStyle, &QComboBox::currentIndexChanged, this, &TfrmOption::cbDateStyleChange);
    connect(ui->eYear, &QRadioButton::toggled, this, &TfrmOption::eYearChange);
    connect(ui->cbMacro, &QComboBox::currentIndexChanged, this, &TfrmOption::cbMacroChange);
    connect(ui->ckAutoRun, &QCheckBox::toggled, this, &TfrmOption::ckAutoRunChange);
    connect(ui->btnMacro, &QPushButton::clicked, this, &TfrmOption::btnMacroClick);
}

void TfrmOption::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    }
}

// Also on showing: a window manager may not activate the dialog at once, and
// it must never show stale values meanwhile.
void TfrmOption::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    BackFromDesigner = false;
    getINI();
}

// Each time it opens, at the same place: its client area centred on its
// owner's. Placed here rather than by Qt, which centres a dialog by a guess at
// the frame the window manager adds, a guess that differs from one showing to
// the next.
void TfrmOption::setVisible(bool visible) {
    if (visible && !isVisible() && parentWidget() != nullptr) {
        setGeometry(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, size(),
                                        parentWidget()->window()->geometry()));
    }
    QDialog::setVisible(visible);
}

// Reloading when the dialog comes back from the designer would drop what the
// user has chosen in it and not yet saved, the template first of all.
void TfrmOption::FormActivate() {
    if (std::exchange(BackFromDesigner, false)) {
        return;
    }
    getINI();
}

void TfrmOption::getINI() {
    const OptionsSettings stored = ReadOptionsSettings(SettingsFile).Value;
    SelectEntry(ui->cbMacro, stored.TEMPLATE);
    ui->ckAutoRun->setChecked(stored.AUTOFILL);
    SelectEntry(ui->cbCIDstyle, stored.CIDSTYLE);
    SelectEntry(ui->cbDateStyle, stored.DATESTYLE);
    ui->eYear->setChecked(!stored.YEARSTYLE);
    ui->tYear->setChecked(stored.YEARSTYLE);
    cbDateStyleChange();
    SelectEntry(ui->cbLogtype, stored.LOGSTYLE);
    SelectEntry(ui->cbSplitter, stored.SPLITTER);
    SelectEntry(ui->cbSex, stored.SEXFORM);
    ui->dType1->setChecked(stored.DATATYPE != 1 && stored.DATATYPE != 2);
    ui->dType2->setChecked(stored.DATATYPE == 1);
    ui->dType3->setChecked(stored.DATATYPE == 2);
    const MainSettings main = ReadMainSettings(SettingsFile, {}).Value;
    ui->ckQuickRead->setChecked(main.QUICKREAD);
    ListReaders(QString::fromStdString(main.READER));
    cbMacroChange();
}

// The readers listed now to choose from, the first entry empty for any
// reader; the stored text stays as typed, listed or not.
void TfrmOption::ListReaders(const QString& stored) {
    ui->cbReader->clear();
    ui->cbReader->addItem(QString());
    if (KnownReaders) {
        ui->cbReader->addItems(KnownReaders());
    }
    ui->cbReader->setCurrentText(stored);
}

int TfrmOption::SelectedDataType() const {
    if (ui->dType3->isChecked()) {
        return 2;
    }
    if (ui->dType2->isChecked()) {
        return 1;
    }
    return ui->dType1->isChecked() ? 0 : -1;
}

void TfrmOption::setINI() {
    OptionsSettings chosen;
    chosen.TEMPLATE = ui->cbMacro->currentIndex();
    chosen.AUTOFILL = ui->ckAutoRun->isChecked();
    chosen.CIDSTYLE = ui->cbCIDstyle->currentIndex();
    chosen.DATESTYLE = ui->cbDateStyle->currentIndex();
    chosen.YEARSTYLE = !ui->eYear->isChecked();
    chosen.LOGSTYLE = ui->cbLogtype->currentIndex();
    chosen.SPLITTER = ui->cbSplitter->currentIndex();
    chosen.SEXFORM = ui->cbSex->currentIndex();
    chosen.DATATYPE = SelectedDataType();
    const ReadOptions read{ui->ckQuickRead->isChecked(),
                           ui->cbReader->currentText().trimmed().toStdString()};
    if (const FileOutcome failed = WriteOptionsSettings(SettingsFile, chosen, read)) {
        ShowFileErrorMessageAndWait(this, QString::fromStdString(failed->Message));
    }
}

bool TfrmOption::isOKTemplate(int number) const {
    return ::isOKTemplate(SettingsFile, number);
}

void TfrmOption::Button1Click() {
    setINI();
    accept();
}

void TfrmOption::Button2Click() {
    reject();
}

void TfrmOption::cbDateStyleChange() {
    ui->lbExam->setText(DatePreview(ui->cbDateStyle->currentIndex(), !ui->eYear->isChecked()));
}

void TfrmOption::eYearChange() {
    cbDateStyleChange();
}

void TfrmOption::KeepAutoRunOnlyForATemplateWithText() {
    if (ui->ckAutoRun->isChecked() && !isOKTemplate(ui->cbMacro->currentIndex())) {
        ui->ckAutoRun->setChecked(false);
    }
}

void TfrmOption::cbMacroChange() {
    const bool templateChosen = ui->cbMacro->currentIndex() >= 1;
    ui->btnMacro->setEnabled(templateChosen);
    ui->ckAutoRun->setVisible(templateChosen);
    KeepAutoRunOnlyForATemplateWithText();
}

void TfrmOption::ckAutoRunChange() {
    KeepAutoRunOnlyForATemplateWithText();
}

void TfrmOption::btnMacroClick() {
    const int number = ui->cbMacro->currentIndex();
    if (number < 1 || !OpenDesigner) {
        return;
    }
    BackFromDesigner = true;
    OpenDesigner(number);
    KeepAutoRunOnlyForATemplateWithText();
}

TfrmOption::~TfrmOption() = default;
