#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

#include <filesystem>
#include <functional>

// The options dialog: output styles, log type and separator, the Fill Form
// template and whether Fill Form mode starts by itself. It always shows what
// the settings file holds, and writes it back only on "ตกลง".
namespace Ui {
class TfrmOption;
}

class TfrmOption : public QDialog {
    Q_OBJECT

public:
    // Opens the template designer modally for a template number (1 to 3) and
    // returns when it has closed.
    using DesignerOpener = std::function<void(int templateNumber)>;
    ~TfrmOption() override;

    TfrmOption(std::filesystem::path settingsFile, DesignerOpener openDesigner,
               QWidget* parent = nullptr);

    // The readers to offer for the pinned reader.
    std::function<QStringList()> KnownReaders;

    void getINI();
    // Shows why when the file cannot be written.
    void setINI();
    bool isOKTemplate(int number) const;

    void FormActivate();
    void Button1Click();
    void Button2Click();
    void cbDateStyleChange();
    void eYearChange();
    void cbMacroChange();
    void ckAutoRunChange();
    void btnMacroClick();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

public:
    void setVisible(bool visible) override;

private:
    static constexpr int kAddedHeight = 34;
    std::unique_ptr<Ui::TfrmOption> ui;
    void ConnectControls();
    int SelectedDataType() const;
    void ListReaders(const QString& stored);
    void KeepAutoRunOnlyForATemplateWithText();

    std::filesystem::path SettingsFile;
    DesignerOpener OpenDesigner;
    // The dialog comes back from the designer holding choices not yet saved.
    bool BackFromDesigner = false;
};
