// Printing a read and putting its values into the QR Code, through the real
// window.

#include "output/report_engine.h"
#include "tests/support/virtual_card.h"
#include "tests/windows/main_window_fixture.h"

#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>

namespace {

// What a command printed on its standard output.
QString Output(const QString& program, const QStringList& arguments) {
    // If the program cannot be started or prints nothing within the 30 seconds, the result is
    // empty and the comparison in the test fails. Error output is not part of the result.
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Sends press and release straight to the label, without the X server. Both are handled before the
// function returns, so the QR Code can be checked at once.
void Click(QLabel* label) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The second button argument lists what is still held down after the event, which is nothing
    // on a release.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2),
                        label->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    QApplication::sendEvent(label, &release);
}

} // namespace

// Checks results from the outside: the PDF and the picture of the QR Code are read back with
// command line tools instead of asking the window what it meant to draw.
class PrintAndQRTest : public MainWindowTest {
protected:
    // The report of the window as it would print now, saved as a PDF.
    QString ReportPdf(const QString& name) {
        Report report;
        const auto error = report.LoadFromFile(QStringLiteral(KORAVEN_REPORT_TEMPLATE));
        EXPECT_FALSE(error.has_value());
        // Both callbacks lead to the window's own handlers, so values and photo are those it holds
        // at the moment of Prepare. They must be set before it.
        report.SetGetValue([this](const QString& n) { return Window->frReport1GetValue(n); });
        report.SetEnterRect([this](ReportObject& o) { Window->frReport1EnterRect(o); });
        EXPECT_TRUE(report.Prepare());
        const QString pdf = Folder.path() + "/" + name;
        EXPECT_FALSE(report.ExportPdf(pdf).has_value());
        return pdf;
    }

    // One image gives three lines and so 1. If the tool fails there are no lines and the result is
    // -2, which cannot be mistaken for a report without images.
    int ImagesIn(const QString& pdf) {
        // "pdfimages -list" prints two heading lines, then one line per image.
        return Output("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts).size() - 2;
    }

    QString QRContent() {
        const QString png = Folder.path() + "/qr.png";
        Control<QRCodeWidget>("myQR")->grab().save(png);
        // "--raw" leaves out the symbol type in front of the content and "-Sbinary" keeps the
        // bytes unconverted, which the Thai text needs to arrive as UTF-8. The line end is
        // trimmed.
        return Output("zbarimg", {"--raw", "-q", "-Sbinary", png}).trimmed();
    }
};

TEST_F(PrintAndQRTest, TheReportCarriesTheReadAndItsPhotoWhileThePhotoExists) {
    // The styles differ from the defaults so that their effect shows in the text: CIDSTYLE=2 puts
    // dashes into the number, as in "3-1005-00456-78-3".
    WriteSettings("[MAIN]\r\nAUTORUN=1\r\nPICTURE=1\r\n[CONFIG]\r\nCIDSTYLE=2\r\nDATESTYLE=2\r\n"
                  "YEARSTYLE=0\r\nREMARK=COPY\r\n");
    Open();
    VirtualCard card("malee");
    ASSERT_TRUE(WaitForLog("Step 3 Read the picture.")) << Log();
    // The log line appears while the window may still be busy, so the end of the read is awaited
    // as well.
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return Control<QToolBar>("TBar")->isEnabled() && !Window->Engine().IsReading(); }));
    EXPECT_TRUE(Control<QAction>("btPrint")->isEnabled());

    const QString withPhoto = ReportPdf("with-photo.pdf");
    const QString text = Output("pdftotext", {withPhoto, "-"});
    EXPECT_TRUE(text.contains("3-1005-00456-78-3")) << text.toStdString();
    EXPECT_TRUE(text.contains("LIFELONG")) << "expiry in the English calendar";
    EXPECT_TRUE(text.contains("COPY")) << "the remark";
    EXPECT_TRUE(text.contains("1005-0-303000098765432"));
    EXPECT_EQ(ImagesIn(withPhoto), 1) << "the photo";

    // The next card clears the window and the photo, even a payment card.
    card.Pull();
    // Arranged before the payment card goes in, since the message comes up during its read.
    AnswerNextMessage("ตกลง");
    VirtualCard visa("john", pcsc_service::kPort0, "--kind visa");
    ASSERT_TRUE(RunEventLoopUntil([&] { return Answered.Answered; }, 20000)) << Log();
    EXPECT_EQ(ImagesIn(ReportPdf("without-photo.pdf")), 0);
}

TEST_F(PrintAndQRTest, ClickedValuesGoIntoTheQRCodeWithTheirCaption) {
    WriteSettings("[MAIN]\r\nAUTORUN=1\r\n[CONFIG]\r\nCIDSTYLE=1\r\n");
    Open();
    EXPECT_EQ(QRContent(), "KORAVEN");
    Click(Control<QLabel>("lbNID"));
    EXPECT_EQ(QRContent(), "-") << "before any read";

    VirtualCard card("somchai");
    ASSERT_TRUE(WaitForLog("Step 2 Read card information.")) << Log();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Control<QToolBar>("TBar")->isEnabled(); }));
    EXPECT_EQ(QRContent(), "KORAVEN") << "a read starts from a cleared panel";

    // The order matters: the click on lbRel after the loop expects to find the caption of the last
    // entry, the date of birth.
    const struct {
        QLabel* Label;
        const char* Text;
        const char* Caption;
    } cases[] = {
        {Control<QLabel>("lbNID"), "3 4099 00123 45 1", " Identification Number"},
        {Control<QLabel>("lbAddr1"), "99 หมู่ที่ 5 ถนนมิตรภาพ ตำบลในเมือง อำเภอเมืองขอนแก่น จังหวัดขอนแก่น",
         "ที่อยู่ขณะขอมีบัตร"},
        {Control<QLabel>("lbBirth2"), "15/4/87", " Date of Birth"},
    };
    for (const auto& c : cases) {
        Click(c.Label);
        EXPECT_EQ(QRContent(), QString::fromUtf8(c.Text));
        EXPECT_EQ(Control<QLabel>("lbQRinfo")->text(), QString::fromUtf8(c.Caption));
    }
    Click(Control<QLabel>("lbRel"));
    EXPECT_EQ(Control<QLabel>("lbQRinfo")->text(), " Date of Birth") << "religion is not clickable";
    EXPECT_EQ(Control<QLabel>("lbNID")->cursor().shape(), Qt::PointingHandCursor);

    // By keyboard: Tab reaches the value, Enter puts it into the code.
    QLabel* sex = Control<QLabel>("lbSex2");
    sex->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sex, Qt::Key_Return);
    EXPECT_EQ(QRContent(), "Male");
    EXPECT_EQ(Control<QLabel>("lbQRinfo")->text(), " Sex");

    card.Pull();
    card.Insert();
    // The first read has already logged this line, so the second one is waited for.
    ASSERT_TRUE(WaitForLog("Step 2 Read card information.", 2)) << Log();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Control<QToolBar>("TBar")->isEnabled(); }));
    EXPECT_EQ(QRContent(), "KORAVEN");
    EXPECT_EQ(Control<QLabel>("lbQRinfo")->text(), "KORAVEN")
        << "the caption names what the code holds, not a value of the read before";
}

TEST_F(PrintAndQRTest, AMissingReportTemplateIsSaidInWords) {
    WriteSettings("");
    Open();
    // The current folder and the environment belong to the whole process. Both are put back below,
    // or later tests would look for their files in this folder.
    const QString before = QDir::currentPath();
    QDir::setCurrent(Folder.path()); // holds no rep01.lrf, nor does the data folder
    qputenv("KORAVEN_DATA_DIR", Folder.path().toUtf8());
    VirtualCard card("somchai"); // printing is offered once a card was read
    ASSERT_TRUE(RunEventLoopUntil([&] { return Control<QPushButton>("btnStart")->isEnabled(); }));
    Control<QPushButton>("btnStart")->click();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Control<QAction>("btPrint")->isEnabled(); }))
        << Log();
    // trigger() returns after the message was answered, so the answer is prepared first and the
    // folder is restored only when the search for the template is over.
    AnswerNextMessage("OK");
    Control<QAction>("btPrint")->trigger();
    QDir::setCurrent(before);
    qunsetenv("KORAVEN_DATA_DIR");
    EXPECT_TRUE(Answered.Text.contains("rep01.lrf")) << Answered.Text.toStdString();
    // The missing template costs the printout, not the window.
    EXPECT_TRUE(Window->isVisible());
}
