#include "fillform/macro_dialog.h"
#include "ui_macro_dialog.h"

#include "card/field_text.h"
#include "fillform/arrow_icon.h"
#include "fillform/list_keys.h"
#include "fillform/unsaved_edits_question.h"
#include "settings/template_items.h"
#include "settings/template_store.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QStringDecoder>
#include <QStringListModel>

#include <string>
#include <utility>
#include <vector>

namespace {

// The row with the selection, -1 for none.
int SelectedRow(const QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

// Inserts the text after the selected row (at the top with none selected)
// and selects it.
void InsertAfterSelection(QListWidget* list, const QString& text) {
    // With row 2 selected the text goes to row 3; with none, -1 + 1 gives row 0. Selecting the new
    // row makes repeated insertions follow one another in order.
    const int row = SelectedRow(list) + 1;
    list->insertItem(row, text);
    list->setCurrentRow(row);
}

// An item as stored, a byte-order mark at its start included: the usual
// conversion drops one, and each save would lose one more.
QString ItemText(const std::string& item) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    return decoder(QByteArrayView(item.data(), static_cast<qsizetype>(item.size())));
}

// The current row and the selection are separate states of the list, so both are reset.
void SelectNothing(QListWidget* list) {
    list->setCurrentRow(-1);
    list->clearSelection();
}

QStringList FieldKeys() {
    QStringList keys;
    for (std::string_view key : kFieldKeys) {
        keys << QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
    }
    return keys;
}

} // namespace

TfrmMacro::TfrmMacro(std::filesystem::path settingsFile, FileErrorReport reportFileError,
                     QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmMacro>()),
      lbScript(new QStringListModel(FieldKeys(), this)), SettingsFile(std::move(settingsFile)),
      ReportFileError(std::move(reportFileError)) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    lbScript->setObjectName(QStringLiteral("lbScript"));
    ui->btnUP->setIcon(ArrowIcon(ArrowDirection::Up));
    ui->btnLF->setIcon(ArrowIcon(ArrowDirection::Left));
    ui->btnRT->setIcon(ArrowIcon(ArrowDirection::Right));
    ui->btnDWN->setIcon(ArrowIcon(ArrowDirection::Down));
    SetAddMode(true);
    ConnectControls();
    ConnectListKeys();
}

void TfrmMacro::ConnectControls() {
    connect(ui->cmdAdd, &QPushButton::clicked, this, &TfrmMacro::CmdAddClick);
    connect(ui->btnCLS, &QPushButton::clicked, this, &TfrmMacro::BtnClsClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TfrmMacro::BtnSaveClick);
    connect(ui->btClose, &QPushButton::clicked, this, &TfrmMacro::reject);
    connect(ui->ListBox1, &QListWidget::itemClicked, this, &TfrmMacro::ListBox1Click);
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this, &TfrmMacro::ListBox1DblClick);
    connect(ui->lbMacro, &QListWidget::itemClicked, this, &TfrmMacro::LbMacroClick);
    connect(ui->lbMacro, &QListWidget::itemDoubleClicked, this, &TfrmMacro::LbMacroDblClick);
    const std::pair<QPushButton*, const char*> tokens[] = {
        {ui->btnTAB, "[TAB]"}, {ui->btnENT, "[CRLF]"}, {ui->btnUP, "[UP]"},
        {ui->btnLF, "[LEFT]"}, {ui->btnRT, "[RIGHT]"}, {ui->btnDWN, "[DOWN]"},
    };
    for (const auto& [button, token] : tokens) {
        const QString text = QString::fromLatin1(token);
        connect(button, &QPushButton::clicked, this, [this, text] { InsertToken(text); });
    }
}

// The keyboard's ways to what a click or a double click on a row does.
void TfrmMacro::ConnectListKeys() {
    SetListKeyActions(ui->ListBox1, {.FocusArrived = [this] { SetAddMode(true); },
                                     .Enter = [this] { AddSelectedField(); }});
    const auto remove = [this] { RemoveSelectedItem(); };
    SetListKeyActions(ui->lbMacro, {.FocusArrived = [this] { SetAddMode(false); },
                                    .Enter = remove,
                                    .Delete = remove,
                                    .Move = [this](int step) { MoveSelectedItem(step); }});
}

int TfrmMacro::EditTemplate(int number) {
    SetTag(number);
    return exec();
}

void TfrmMacro::showEvent(QShowEvent* event) {
    // A spontaneous show (the window manager restoring the window) keeps the
    // edits.
    if (!event->spontaneous()) {
        // Filled before the base class handles the event, so the dialog appears with its template
        // already loaded.
        FormShow();
    }
    QDialog::showEvent(event);
}

void TfrmMacro::FormShow() {
    setWindowTitle(QStringLiteral("Template Design : Template No.") +
                   QString::number(TemplateNumber));
    ui->lbMacro->clear();
    const Loaded<std::string> stored = LoadFillFormTemplate(SettingsFile, TemplateNumber);
    if (stored.Error) {
        ReportFileError(this, QString::fromStdString(stored.Error->Message));
    }
    for (const std::string& item : splitTemplate(stored.Value)) {
        ui->lbMacro->addItem(ItemText(item));
    }
    SelectNothing(ui->lbMacro);
    LoadedItems = TemplateItems();
}

QStringList TfrmMacro::TemplateItems() const {
    QStringList items;
    for (int row = 0; row < ui->lbMacro->count(); ++row) {
        items << ui->lbMacro->item(row)->text();
    }
    return items;
}

void TfrmMacro::SetAddMode(bool add) {
    ui->cmdAdd->setProperty("tag", add ? 0 : 1);
    ui->cmdAdd->setText(add ? QStringLiteral(">>") : QStringLiteral("<<"));
    const QString name = add ? QStringLiteral("เพิ่ม") : QStringLiteral("ลบ");
    ui->cmdAdd->setAccessibleName(name);
    ui->cmdAdd->setToolTip(name);
}

void TfrmMacro::ListBox1Click() {
    SetAddMode(true);
}

void TfrmMacro::LbMacroClick() {
    SetAddMode(false);
}

void TfrmMacro::ListBox1DblClick() {
    AddSelectedField();
}

void TfrmMacro::LbMacroDblClick() {
    RemoveSelectedItem();
}

void TfrmMacro::CmdAddClick() {
    if (ui->cmdAdd->property("tag").toInt() == 0) {
        AddSelectedField();
    } else {
        RemoveSelectedItem();
    }
}

void TfrmMacro::AddSelectedField() {
    const int row = SelectedRow(ui->ListBox1);
    if (row < 0 || row >= lbScript->rowCount()) {
        return;
    }
    InsertAfterSelection(ui->lbMacro, lbScript->stringList().at(row));
}

void TfrmMacro::InsertToken(const QString& token) {
    InsertAfterSelection(ui->lbMacro, token);
}

void TfrmMacro::RemoveSelectedItem() {
    const int row = SelectedRow(ui->lbMacro);
    if (row < 0) {
        return;
    }
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete ui->lbMacro->takeItem(row);
    if (ui->lbMacro->count() > 0) {
        // The last row is selected, not a neighbour of the removed one: removing row 1 of 4 leaves
        // 3 rows and selects row 2. Further removals then eat the list from its end.
        ui->lbMacro->setCurrentRow(ui->lbMacro->count() - 1);
    } else {
        SelectNothing(ui->lbMacro);
    }
}

void TfrmMacro::MoveSelectedItem(int step) {
    const int row = SelectedRow(ui->lbMacro);
    const int target = row + step;
    if (row < 0 || target < 0 || target >= ui->lbMacro->count()) {
        return;
    }
    ui->lbMacro->insertItem(target, ui->lbMacro->takeItem(row));
    ui->lbMacro->setCurrentRow(target);
}

// Empties the list only; the stored template stays until the user saves.
void TfrmMacro::BtnClsClick() {
    ui->lbMacro->clear();
}

void TfrmMacro::BtnSaveClick() {
    std::vector<std::string> items;
    for (const QString& item : TemplateItems()) {
        items.push_back(item.toStdString());
    }
    const FileOutcome outcome = saveTemplate(SettingsFile, TemplateNumber, items);
    // An outcome with a value is an error. Only a successful save reaches accept(), which makes
    // EditTemplate return QDialog::Accepted.
    if (outcome) {
        // The dialog stays open with the user's work.
        ReportFileError(this, QString::fromStdString(outcome->Message));
        return;
    }
    accept();
}

bool TfrmMacro::HasUnsavedEdits() const {
    return TemplateItems() != LoadedItems;
}

void TfrmMacro::reject() {
    if (!HasUnsavedEdits()) {
        QDialog::reject();
        return;
    }
    switch (AskToSaveEdits(this)) {
    case UnsavedEditsAnswer::Save:
        BtnSaveClick();
        break;
    case UnsavedEditsAnswer::Discard:
        QDialog::reject();
        break;
    case UnsavedEditsAnswer::Cancel:
        break;
    }
}

void TfrmMacro::keyPressEvent(QKeyEvent* event) {
    // The buttons are not auto-default, for a default button would take Enter
    // from the lists; so Enter on a button presses it here, as Space does.
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (button != nullptr && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Defined here because the header only declares Ui::TfrmMacro, and unique_ptr needs the complete
// type to delete it.
TfrmMacro::~TfrmMacro() = default;
