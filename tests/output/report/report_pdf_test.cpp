#include "output/report_engine.h"
#include "output/report_painter.h"
#include "output/report_parser.h"
#include "tests/output/report/report_test_tools.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

Report defaultReport(const QString& photo) {
    Report report;
    EXPECT_EQ(report.loadFromFile(defaultTemplate()), std::nullopt);
    report.setGetValue(answersFrom(somchaiAnswers()));
    report.setEnterRect(photoEnterRect(photo));
    EXPECT_TRUE(report.prepare());
    return report;
}

QString writePdf(const Report& report, const QString& name) {
    const QString path = outputFile(name);
    QFile::remove(path);
    EXPECT_EQ(report.exportPdf(path), std::nullopt);
    return path;
}

} // namespace

// Leaves rep01-somchai.pdf and rep01-somchai-1.png in the build folder for a look.
TEST(DefaultReport, PdfHoldsTheCardValuesPhotoAndBarcode) {
    const QString pdf = writePdf(defaultReport(somchaiPhoto()), "rep01-somchai.pdf");
    const QString text = pdfText(pdf);
    for (auto answer = somchaiAnswers().begin(); answer != somchaiAnswers().end(); ++answer) {
        EXPECT_TRUE(text.contains(answer.value()))
            << answer.key().toStdString() << " = " << answer.value().toStdString();
    }
    for (const char* label : {"สำเนาบัตรประจำตัวประชาชน", "เลขประจำตัวประชาชน", "ชื่อ-สกุล", "วันเกิด",
                              "วันหมดอายุ", "สถานที่ออกบัตร", "ผู้รับรองสำเนาถูกต้อง"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label;
    }
    EXPECT_FALSE(text.contains(u'[')) << text.toStdString();
    EXPECT_EQ(pdfImageCount(pdf), 1);

    const QString png = outputFile("rep01-somchai");
    runTool("pdftoppm", {"-png", "-r", "150", "-singlefile", pdf, png});
    EXPECT_EQ(QString::fromUtf8(runTool("zbarimg", {"--raw", "-q", png + ".png"})).trimmed(),
              "3409900123451");
}

TEST(DefaultReport, PhotoOnlyWhenEnterRectShowsIt) {
    const struct {
        QString photo;
        int images;
    } cases[] = {
        {somchaiPhoto(), 1},
        {QString(), 0},
        {somchaiPhoto() + ".deleted", 0},
    };
    for (const auto& c : cases) {
        const QString pdf = writePdf(defaultReport(c.photo), "rep01-photo.pdf");
        EXPECT_EQ(pdfImageCount(pdf), c.images) << c.photo.toStdString();
        EXPECT_TRUE(pdfText(pdf).contains("3-4099-00123-45-1"));
    }
}

// Names are matched exactly: "mycid" is not "MyCID", and an unanswered
// variable is printed as written.
TEST(DefaultReport, UnansweredVariableIsPrintedAsWritten) {
    Report report;
    ReportTemplateLoad load =
        parseTemplate("text x=0 y=0 w=150 h=10 | lower [mycid] upper [MyCID]\n", "case.lrf");
    ASSERT_TRUE(load.ok());
    report.setTemplate(*load.report);
    QStringList asked;
    report.setGetValue([&](const QString& name) {
        asked << name;
        return answersFrom(somchaiAnswers())(name);
    });
    ASSERT_TRUE(report.prepare());
    const QString text = pdfText(writePdf(report, "case.pdf"));
    EXPECT_EQ(asked, QStringList({"mycid", "MyCID"}));
    EXPECT_EQ(text, "lower [mycid] upper 3-4099-00123-45-1");
}

TEST(DefaultReport, BrokenTemplateGivesAClearError) {
    const QString path = outputFile("broken.lrf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("page size=A4\n# heading\ntext x=0 y=0 w=180 h=10 size=large | KORAVEN\n");
    file.close();
    Report report;
    const std::optional<ReportTemplateError> error = report.loadFromFile(path);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->describe(), path + ", line 3: \"large\" is not a number for size");
    EXPECT_FALSE(report.prepare());
}
