#include "output/report_engine.h"
#include "output/report_painter.h"
#include "output/report_parser.h"
#include "tests/support/report_test_tools.h"

#include <QFile>
#include <QImage>
#include <QRectF>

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

constexpr double kPageDpi = 150;
constexpr double kMarginMm = 15; // the default template's margin
constexpr double kPixelMm = 25.4 / kPageDpi;

// The first page of a PDF file as an image of kPageDpi.
QImage PdfPage(const QString& pdf) {
    const QString png = pdf + "-page";
    RunTool("pdftoppm", {"-png", "-r", QString::number(kPageDpi), "-singlefile", pdf, png});
    return QImage(png + ".png").convertToFormat(QImage::Format_RGB32);
}

bool IsRed(QRgb pixel) {
    return qRed(pixel) > 150 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
}

bool IsInk(QRgb pixel) {
    return pixel != qRgb(255, 255, 255);
}

// The smallest rectangle that holds every pixel of the page that `isInk`
// takes, in millimetres from the corner of the area inside the margins; an
// empty one when there is none.
QRectF InkBounds(const QImage& page, bool (*isInk)(QRgb)) {
    QRect pixels;
    for (int y = 0; y < page.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            if (isInk(line[x])) {
                pixels |= QRect(x, y, 1, 1);
            }
        }
    }
    if (pixels.isEmpty()) {
        return {};
    }
    return {pixels.x() * kPixelMm - kMarginMm, pixels.y() * kPixelMm - kMarginMm,
            pixels.width() * kPixelMm, pixels.height() * kPixelMm};
}

// Whether the ink lies inside the box, give or take the two pixels that
// smoothing adds to the edges of letters.
testing::AssertionResult InkInside(const QRectF& ink, const QRectF& box) {
    constexpr double kSmoothing = 2 * kPixelMm;
    if (box.adjusted(-kSmoothing, -kSmoothing, kSmoothing, kSmoothing).contains(ink)) {
        return testing::AssertionSuccess();
    }
    const auto mm = [](const QRectF& r) {
        return QStringLiteral("x %1 to %2, y %3 to %4 mm")
            .arg(r.left(), 0, 'f', 1)
            .arg(r.right(), 0, 'f', 1)
            .arg(r.top(), 0, 'f', 1)
            .arg(r.bottom(), 0, 'f', 1)
            .toStdString();
    };
    return testing::AssertionFailure() << "ink " << mm(ink) << " outside the box " << mm(box);
}

// The copy's photograph frame, in millimetres inside the margins.
const QRectF kPhotoFrame(136, 42, 32, 38.5);

// Whether the printed lines, blanks left aside, are the parts in their order,
// each line holding whole parts only.
testing::AssertionResult WholePartsOnEachLine(const QStringList& lines, const QStringList& parts) {
    qsizetype part = 0;
    for (const QString& line : lines) {
        const QString printed = QString(line).remove(u' ');
        QString whole;
        while (whole.size() < printed.size() && part < parts.size()) {
            whole += QString(parts[part++]).remove(u' ');
        }
        if (whole != printed) {
            return testing::AssertionFailure()
                   << "the line \"" << line.toStdString() << "\" is not whole parts ("
                   << lines.join(u'|').toStdString() << ")";
        }
    }
    if (part != parts.size()) {
        return testing::AssertionFailure()
               << "parts are missing: " << lines.join(u'|').toStdString();
    }
    return testing::AssertionSuccess();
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
    for (const char* part : {"ตรอกโรงภาษี", "ซอยเจริญกรุง36", "ถนนสีลม", "ตำบลในเมือง", "จังหวัดขอนแก่น"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    }

    const QRectF red = InkBounds(PdfPage(pdf), IsRed);
    EXPECT_FALSE(red.isEmpty()) << "the remark is printed";
    EXPECT_TRUE(InkInside(red, kPhotoFrame));
}

// The longest names and an address with every part: each text of the copy
// lies inside its own box, printed alone to see whose ink is whose, and only
// the remark enters the photograph's frame.
TEST(DefaultReport, EveryTextOfALongNameCopyStaysInItsBox) {
    Report report;
    ASSERT_EQ(report.LoadFromFile(DefaultTemplate()), std::nullopt);
    report.SetGetValue(CardReadAnswers("prapatsorn"));
    report.SetEnterRect(PhotoEnterRect(QStringLiteral(KORAVEN_CARDS_DIR "/malee.jpg")));
    ASSERT_TRUE(report.Prepare());
    const QString text = PdfText(WritePdf(report, "rep01-prapatsorn.pdf")).remove(u' ');
    for (const char* part : {"นางสาว", "ศรีสุวรรณภูมิพัฒนาวงศ์ไพศาล", "ซอยประชาร่วมใจ12", "ตำบลคลองหนึ่ง"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    }

    const std::vector<PreparedObject>& page = report.Prepared().Pages[0];
    const QString alone = OutputFile("rep01-prapatsorn-alone.pdf");
    for (std::size_t i = 0; i < page.size(); ++i) {
        const ReportObject& object = page[i].Object;
        if (object.Kind != ReportObjectKind::Text) {
            continue;
        }
        PreparedReport one = report.Prepared();
        for (std::size_t other = 0; other < page.size(); ++other) {
            one.Pages[0][other].Object.Visible = other == i;
        }
        ASSERT_EQ(WriteReportPdf(one, alone), std::nullopt);
        const QRectF ink = InkBounds(PdfPage(alone), IsInk);
        const std::string what =
            QStringLiteral("line %1: %2").arg(object.Line).arg(page[i].Text).toStdString();
        EXPECT_FALSE(ink.isEmpty()) << what;
        EXPECT_TRUE(InkInside(ink, object.Rect)) << what;
        if (!object.Content.contains(QStringLiteral("[MyREM]"))) {
            EXPECT_FALSE(ink.intersects(kPhotoFrame)) << what;
        }
    }
}

// A line breaks at a blank between two parts of the address or the name,
// never inside a part, in boxes wide and narrow, with and without shrink.
TEST(DefaultReport, LinesBreakOnlyBetweenWholeParts) {
    const QStringList address{"บ้านเลขที่",     "88/123",           "หมู่ที่ 12",
                              "ตรอกวัดใหม่",   "ซอยประชาร่วมใจ 12", "ถนนรังสิต-นครนายก",
                              "ตำบลคลองหนึ่ง", "อำเภอคลองหลวง",    "จังหวัดปทุมธานี"};
    const QStringList name{"นางสาว", "ประภัสสรวรรณ", "กาญจนาภิเษก", "ศรีสุวรรณภูมิพัฒนาวงศ์ไพศาล"};
    const QString addressContent =
        QStringLiteral("บ้านเลขที่ [MyNO] [MyMOO] [MyTR] [MySOI] [MyRD] [MyTB] [MyAP] [MyCW]");
    const struct {
        const char* Box;
        QString Content;
        const QStringList& Parts;
        int FewestLines;
    } cases[] = {
        {"w=73 h=26 wrap shrink", addressContent, address, 2}, // the copy's own box
        {"w=45 h=80 wrap", addressContent, address, 5},
        {"w=30 h=60 wrap shrink", addressContent, address, 6},
        {"w=120 h=9 wrap shrink", addressContent, address, 1},
        {"w=40 h=40 wrap shrink", QStringLiteral("[MyFullName]"), name, 3},
    };
    for (const auto& c : cases) {
        const QString line =
            QStringLiteral("text x=0 y=0 %1 font=\"Norasi\" size=14 | %2").arg(c.Box, c.Content);
        ReportTemplateLoad load = ParseTemplate(line.toUtf8(), "breaks.lrf");
        ASSERT_TRUE(load.Ok()) << line.toStdString();
        Report report;
        report.SetTemplate(*load.Report);
        report.SetGetValue(CardReadAnswers("prapatsorn"));
        ASSERT_TRUE(report.Prepare());
        const QStringList lines = PdfLines(WritePdf(report, "breaks.pdf"));
        EXPECT_TRUE(WholePartsOnEachLine(lines, c.Parts)) << c.Box;
        EXPECT_GE(lines.size(), c.FewestLines) << c.Box << ": " << lines.join(u'|').toStdString();
    }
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
