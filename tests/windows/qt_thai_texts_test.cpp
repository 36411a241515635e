// Qt's own words in the program's dialogs and menus, with the program's Thai
// texts installed as start-up installs them: the standard buttons read in
// Thai, and Qt's dialogs and menus ask for no text that is left in English.

#include "windows/qt_thai_texts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Installed before the Thai texts, it hears only what they leave out.
class LeftInEnglish final : public QTranslator {
public:
    mutable std::set<std::pair<std::string, std::string>> Asked;

    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        Asked.emplace(context, sourceText);
        return {};
    }
    bool isEmpty() const override { return false; }
};

// Texts that are no words to translate: key names, paper sizes, the layout
// direction, and the examples of pages per sheet ("2 (2x1)").
bool IsNoWord(const std::string& context, const std::string& text) {
    static const std::set<std::string> kKeysPapersAndDirection = {"QShortcut", "QPageSize",
                                                                  "QGuiApplication"};
    static const QRegularExpression kPagesPerSheet(QStringLiteral("^\\d+ \\(\\d+x\\d+\\)$"));
    return kKeysPapersAndDirection.count(context) != 0 || text.rfind("Alt+", 0) == 0 ||
           text == "..." || kPagesPerSheet.match(QString::fromStdString(text)).hasMatch();
}

class QtThaiTextsTest : public testing::Test {
protected:
    void SetUp() override {
        QCoreApplication::installTranslator(&English);
        QCoreApplication::installTranslator(&Thai);
    }
    void TearDown() override {
        QCoreApplication::removeTranslator(&Thai);
        QCoreApplication::removeTranslator(&English);
    }

    LeftInEnglish English;
    QtThaiTexts Thai;
};

// Opens the popup menu a right click gives, and closes it once shown.
void RightClick(QWidget& widget) {
    QTimer::singleShot(50, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu->close();
        }
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                            widget.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&widget, &click);
}

void ShowAndClose(QDialog& dialog) {
    dialog.show();
    QApplication::processEvents();
    dialog.reject();
}

} // namespace

TEST_F(QtThaiTextsTest, StandardButtonsReadInThai) {
    const struct {
        QDialogButtonBox::StandardButton Button;
        const char* Thai;
    } cases[] = {
        {QDialogButtonBox::Ok, "ตกลง"},        {QDialogButtonBox::Cancel, "ยกเลิก"},
        {QDialogButtonBox::Yes, "ใช่"},         {QDialogButtonBox::No, "ไม่ใช่"},
        {QDialogButtonBox::Save, "บันทึก"},      {QDialogButtonBox::Open, "เปิด"},
        {QDialogButtonBox::Close, "ปิด"},       {QDialogButtonBox::Apply, "ใช้"},
        {QDialogButtonBox::Discard, "ไม่บันทึก"}, {QDialogButtonBox::Help, "วิธีใช้"},
    };
    QDialogButtonBox box;
    for (const auto& c : cases) {
        EXPECT_EQ(box.addButton(c.Button)->text().toStdString(), c.Thai);
    }
    QMessageBox message(QMessageBox::Warning, QStringLiteral("KORAVEN"), QStringLiteral("-"),
                        QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(message.button(QMessageBox::Ok)->text(), QStringLiteral("ตกลง"));
    EXPECT_EQ(message.button(QMessageBox::Cancel)->text(), QStringLiteral("ยกเลิก"));
}

TEST_F(QtThaiTextsTest, QtsDialogsAndMenusAskForNoTextLeftInEnglish) {
    // The file dialogs name the type of every entry of a folder, shown or
    // not: a file, a folder, a link that leads nowhere, and a pipe.
    QTemporaryDir shown;
    ASSERT_TRUE(shown.isValid());
    QFile(shown.filePath(QStringLiteral("copy.pdf"))).open(QIODevice::WriteOnly);
    QDir(shown.path()).mkdir(QStringLiteral("folder"));
    QFile::link(shown.filePath(QStringLiteral("gone")), shown.filePath(QStringLiteral("link")));
    ASSERT_EQ(mkfifo(QFile::encodeName(shown.filePath(QStringLiteral("pipe"))).constData(), 0600),
              0);
    QFileDialog saveAs(nullptr, QStringLiteral("บันทึกเป็น PDF"), shown.path(),
                       QStringLiteral("PDF (*.pdf)"));
    saveAs.setOption(QFileDialog::DontUseNativeDialog);
    saveAs.setAcceptMode(QFileDialog::AcceptSave);
    saveAs.setViewMode(QFileDialog::Detail);
    saveAs.show();
    const auto* listing = saveAs.findChild<QFileSystemModel*>();
    ASSERT_TRUE(listing);
    // The folder's entries are gathered in one pass, before any is listed.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return listing->rowCount(listing->index(shown.path())) == 2; }, 10000));
    saveAs.reject();
    EXPECT_EQ(saveAs.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(),
              QStringLiteral("ชื่อไฟล์:"));
    QFileDialog folder(nullptr, QString(), shown.path());
    folder.setOption(QFileDialog::DontUseNativeDialog);
    folder.setFileMode(QFileDialog::Directory);
    folder.setOption(QFileDialog::ShowDirsOnly);
    ShowAndClose(folder);

    for (const QPrinter::OutputFormat format : {QPrinter::NativeFormat, QPrinter::PdfFormat}) {
        QPrinter printer;
        printer.setOutputFormat(format);
        QPrintDialog print(&printer);
        ShowAndClose(print);
        QPageSetupDialog pageSetup(&printer);
        ShowAndClose(pageSetup);
    }

    QMessageBox details(QMessageBox::Warning, QStringLiteral("KORAVEN"), QStringLiteral("-"),
                        QMessageBox::Ok);
    details.setDetailedText(QStringLiteral("-"));
    ShowAndClose(details);

    QLineEdit edit;
    delete edit.createStandardContextMenu();
    QPlainTextEdit log(QStringLiteral("-"));
    delete log.createStandardContextMenu();
    QSpinBox spin;
    spin.show();
    RightClick(spin);
    QScrollBar vertical(Qt::Vertical);
    vertical.show();
    RightClick(vertical);
    QScrollBar horizontal(Qt::Horizontal);
    horizontal.show();
    RightClick(horizontal);

    std::vector<std::string> english;
    for (const auto& [context, text] : English.Asked) {
        if (!IsNoWord(context, text)) {
            english.push_back(context + ": " + text);
        }
    }
    EXPECT_TRUE(english.empty()) << testing::PrintToString(english);
}
