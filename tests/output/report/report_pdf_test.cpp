/*
 * Prints reports to real PDF files and checks the result from outside: text and image counts are
 * taken from the file, and pages are rendered to PNG to look for coloured pixels or scan the
 * barcode. The shared helpers load the default template, attach the value and photo callbacks,
 * prepare the report and export it. Preparing comes after the template and callbacks are set, and
 * export comes after preparing. Two tests use a small template of their own, one for how variables
 * are matched and one for a parse error.
 */
#include "output/report_engine.h"
#include "output/report_painter.h"
#include "output/report_parser.h"
#include "tests/support/report_test_tools.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

Report DefaultReport(const QString& photo,
                     const QMap<QString, QString>& answers = SomchaiAnswers()) {
    Report report;
    // nullopt means the load succeeded. EXPECT is used because gtest's ASSERT macros need a
    // function that returns void, so after a failure the helper carries on and still returns a
    // report.
    EXPECT_EQ(report.LoadFromFile(DefaultTemplate()), std::nullopt);
    report.SetGetValue(AnswersFrom(answers));
    report.SetEnterRect(PhotoEnterRect(photo));
    EXPECT_TRUE(report.Prepare());
    return report;
}

QString WritePdf(const Report& report, const QString& name) {
    const QString path = OutputFile(name);
    // A PDF left by an earlier run or an earlier case would hide an export that wrote nothing. The
    // photo test relies on this, as its three cases share one file name.
    QFile::remove(path);
    EXPECT_EQ(report.ExportPdf(path), std::nullopt);
    return path;
}

// The first and last columns of a rendered page that hold the remark's red letters.
std::pair<int, int> RedColumns(const QString& png) {
    const QImage page(png);
    // Both ends start outside the page, so a page without red gives {width, -1}, a left greater
    // than its right, which the caller can tell from a real span.
    int left = page.width();
    int right = -1;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // The limits are loose because smoothed letter edges blend into the paper: (200, 60,
            // 60) counts as red, while white and black do not.
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

} // namespace

// A card with a lane, an alley and a road has them all on its copy, and a
// long remark stays within the photograph's frame.
TEST(DefaultReport, TheWholeAddressAndALongRemarkStayOnTheCopy) {
    QMap<QString, QString> answers = SomchaiAnswers();
    answers[QStringLiteral("MyTR")] = QStringLiteral("ตรอกโรงภาษี");
    answers[QStringLiteral("MySOI")] = QStringLiteral("ซอยเจริญกรุง 36");
    answers[QStringLiteral("MyRD")] = QStringLiteral("ถนนสีลม");
    answers[QStringLiteral("MyREM")] =
        QStringLiteral("ใช้สำหรับยื่นขอรับสิทธิการรักษาพยาบาลที่โรงพยาบาลเท่านั้น");
    const QString pdf = WritePdf(DefaultReport(SomchaiPhoto(), answers), "rep01-address.pdf");
    // Lines may break between the words of a part.
    const QString text = PdfText(pdf).remove(u' ');
    // The expected parts are written without spaces to match the stripped text: "ซอยเจริญกรุง 36"
    // is looked for as "ซอยเจริญกรุง36".
    for (const char* part : {"ตรอกโรงภาษี", "ซอยเจริญกรุง36", "ถนนสีลม", "ตำบลในเมือง", "จังหวัดขอนแก่น"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    }

    constexpr double dpi = 150;
    // No extension here, since pdftoppm adds ".png" to the name it is given.
    const QString png = OutputFile("rep01-address");
    RunTool("pdftoppm", {"-png", "-r", QString::number(dpi), "-singlefile", pdf, png});
    const auto [left, right] = RedColumns(png + ".png");
    // Millimetres to pixels at 25.4 mm to the inch, rounded down: 151 mm is 891.7, so column 891,
    // and 183 mm is 1080.7, so column 1080. The right check allows one column more for rounding.
    const auto column = [dpi](double mm) { return static_cast<int>(mm / 25.4 * dpi); };
    // The frame: 136 to 168 mm from the margin of 15 mm.
    EXPECT_GE(left, column(15 + 136));
    EXPECT_LE(right, column(15 + 168) + 1);
    EXPECT_LT(left, right) << "the remark is printed";
}

// Leaves rep01-somchai.pdf and rep01-somchai-1.png in the build folder for a look.
TEST(DefaultReport, PdfHoldsTheCardValuesPhotoAndBarcode) {
    const QString pdf = WritePdf(DefaultReport(SomchaiPhoto()), "rep01-somchai.pdf");
    const QString text = PdfText(pdf);
    for (auto answer = SomchaiAnswers().begin(); answer != SomchaiAnswers().end(); ++answer) {
        EXPECT_TRUE(text.contains(answer.value()))
            << answer.key().toStdString() << " = " << answer.value().toStdString();
    }
    for (const char* label : {"สำเนาบัตรประจำตัวประชาชน", "เลขประจำตัวประชาชน", "ชื่อ-สกุล", "วันเกิด",
                              "วันหมดอายุ", "สถานที่ออกบัตร", "ผู้รับรองสำเนาถูกต้อง"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label;
    }
    // A variable without an answer is printed with its brackets, so one "[" in the text means a
    // variable of the template was not filled.
    EXPECT_FALSE(text.contains(u'[')) << text.toStdString();
    // The one image is the photo. The barcode does not add to the count, as a report without a
    // photo has 0, so it is checked by scanning the rendered page below.
    EXPECT_EQ(PdfImageCount(pdf), 1);

    const QString png = OutputFile("rep01-somchai");
    RunTool("pdftoppm", {"-png", "-r", "150", "-singlefile", pdf, png});
    // The barcode holds the 13 digits without the dashes of the printed number. The newline that
    // zbarimg puts after its result is trimmed before comparing.
    EXPECT_EQ(QString::fromUtf8(RunTool("zbarimg", {"--raw", "-q", png + ".png"})).trimmed(),
              "3409900123451");
}

// An empty path and a path with no file behind it both leave the photo out without failing the
// report: the card number must still be printed in each case.
TEST(DefaultReport, PhotoOnlyWhenEnterRectShowsIt) {
    const struct {
        QString Photo;
        int Images;
    } cases[] = {
        {SomchaiPhoto(), 1},
        {QString(), 0},
        {SomchaiPhoto() + ".deleted", 0},
    };
    for (const auto& c : cases) {
        const QString pdf = WritePdf(DefaultReport(c.Photo), "rep01-photo.pdf");
        EXPECT_EQ(PdfImageCount(pdf), c.Images) << c.Photo.toStdString();
        EXPECT_TRUE(PdfText(pdf).contains("3-4099-00123-45-1"));
    }
}

// Names are matched exactly: "mycid" is not "MyCID", and an unanswered
// variable is printed as written.
TEST(DefaultReport, UnansweredVariableIsPrintedAsWritten) {
    Report report;
    ReportTemplateLoad load =
        ParseTemplate("text x=0 y=0 w=150 h=10 | lower [mycid] upper [MyCID]\n", "case.lrf");
    ASSERT_TRUE(load.Ok());
    report.SetTemplate(*load.Report);
    // Notes each name the report asks for, so the test can check the spelling, the order and that
    // each variable is asked for once over preparing and export together.
    QStringList asked;
    report.SetGetValue([&](const QString& name) {
        asked << name;
        return AnswersFrom(SomchaiAnswers())(name);
    });
    ASSERT_TRUE(report.Prepare());
    const QString text = PdfText(WritePdf(report, "case.pdf"));
    EXPECT_EQ(asked, QStringList({"mycid", "MyCID"}));
    EXPECT_EQ(text, "lower [mycid] upper 3-4099-00123-45-1");
}

TEST(DefaultReport, BrokenTemplateGivesAClearError) {
    const QString path = OutputFile("broken.lrf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("page size=A4\n# heading\ntext x=0 y=0 w=180 h=10 size=large | KORAVEN\n");
    file.close();
    Report report;
    const std::optional<ReportTemplateError> error = report.LoadFromFile(path);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Describe(), path + ", line 3: \"large\" is not a number for size");
    // After a failed load there is nothing to prepare, and Prepare says so by returning false.
    EXPECT_FALSE(report.Prepare());
}
