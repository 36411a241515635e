#pragma once

#include <QDialog>

#include <QStringList>
#include <memory>

#include <filesystem>
#include <functional>

class QListWidget;
class QStringListModel;

// The template designer: composes Fill Form template 1, 2 or 3 from field
// captions and key buttons. The template number is the dialog's tag, set
// before showing it; every showing reloads that template from the settings
// file, and only the save button stores it; closing with edits not saved
// asks first.
namespace Ui {
class TfrmMacro;
}

class TfrmMacro : public QDialog {
    Q_OBJECT

public:
    // How the dialog reports a template it could not save; the dialog stays
    // open meanwhile.
    using FileErrorReport = std::function<void(QWidget* parent, const QString& message)>;

    TfrmMacro(std::filesystem::path settingsFile, FileErrorReport reportFileError,
              QWidget* parent = nullptr);
    ~TfrmMacro() override;

    int Tag() const { return TemplateNumber; }
    void SetTag(int number) { TemplateNumber = number; }

    // Sets the tag and shows the dialog modally; returns QDialog::Accepted
    // when the template was saved.
    int EditTemplate(int number);

    // The rows of lbMacro in order.
    QStringList TemplateItems() const;

    void FormShow();
    void CmdAddClick();
    void BtnClsClick();
    void BtnSaveClick();
    void ListBox1Click();
    void ListBox1DblClick();
    void LbMacroClick();
    void LbMacroDblClick();
    void InsertToken(const QString& token);

    // Escape, "ปิด" and the close box: with edits not saved, asks first.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmMacro> ui;
    void ConnectControls();
    void ConnectListKeys();
    void SetAddMode(bool add);
    void AddSelectedField();
    void RemoveSelectedItem();
    void MoveSelectedItem(int step);
    bool HasUnsavedEdits() const;

    // The field keys, row by row as ListBox1 shows their captions: a list
    // that is never shown, so it is no widget.
    QStringListModel* lbScript;
    std::filesystem::path SettingsFile;
    FileErrorReport ReportFileError;
    int TemplateNumber = 0;
    QStringList LoadedItems;
};
