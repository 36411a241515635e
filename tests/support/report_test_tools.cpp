/*
 * Supplies both sides of a report test: the handlers that feed the report engine its values and
 * photo, and the readers that get text and image counts back out of the PDF it wrote. Reading back
 * runs command line tools and folds the Thai glyph codes, so that the result can be compared with
 * plain Thai text. Answers come either from a fixed map or from a sample card passed through the
 * program's own record and variable code.
 */
#include "tests/support/report_test_tools.h"

#include "output/report_values.h"
#include "output/result_display.h"
#include "tests/support/sample_card.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

QByteArray RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // Also false when the program could not be started. A failed or overlong run thus gives empty
    // output, and the exit code is not looked at.
    if (!process.waitForFinished(60000)) {
        return {};
    }
    return process.readAllStandardOutput();
}

namespace {

// The Thai characters behind the legacy private-use glyph codes U+F700 to
// U+F71A (marks shifted or lowered, letters without descender).
constexpr char16_t thaiPresentationForms[] = {
    0x0E10, 0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E48, 0x0E49, 0x0E4A, 0x0E4B,
    0x0E4C, 0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C, 0x0E0D, 0x0E31, 0x0E4D,
    0x0E47, 0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C, 0x0E38, 0x0E39, 0x0E3A,
};

} // namespace

QString FoldThaiGlyphs(const QString& text) {
    QString folded = text;
    for (QChar& c : folded) {
        const char16_t code = c.unicode();
        // The table is indexed by the distance from U+F700: U+F70A is entry 10, U+0E48. Codes past
        // its 27 entries, from U+F71B on, stay as they are.
        if (code >= 0xF700 && code < 0xF700 + std::size(thaiPresentationForms)) {
            c = QChar(thaiPresentationForms[code - 0xF700]);
        }
    }
    // The shaper writes SARA AM as NIKHAHIT (moved before a tone mark) and SARA AA.
    static const QRegularExpression saraAm(
        QStringLiteral("\\x{0E4D}([\\x{0E48}-\\x{0E4B}]?)\\x{0E32}"));
    // Needs the codes folded first, as NIKHAHIT itself may arrive as U+F711. The tone mark goes
    // back before the vowel: 0E19 0E4D 0E49 0E32 becomes 0E19 0E49 0E33.
    folded.replace(saraAm, QStringLiteral("\\1\u0E33"));
    // Form C puts stacked marks into one standard order but leaves SARA AM whole; a compatibility
    // form would split it again.
    return folded.normalized(QString::NormalizationForm_C);
}

namespace {

QString PdfRawText(const QString& pdfPath) {
    return FoldThaiGlyphs(QString::fromUtf8(RunTool(
        QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"),
                                      QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")})));
}

} // namespace

QString PdfText(const QString& pdfPath) {
    return PdfRawText(pdfPath).simplified();
}

QStringList PdfLines(const QString& pdfPath) {
    QStringList lines;
    for (const QString& line : PdfRawText(pdfPath).split(u'\n')) {
        // Besides blank lines this drops a line holding just the form feed that ends a page, which
        // counts as white space.
        if (!line.simplified().isEmpty()) {
            lines << line.simplified();
        }
    }
    return lines;
}

int PdfImageCount(const QString& pdfPath) {
    const QString list =
        QString::fromUtf8(RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfPath}));
    // Two heading lines, then one line per image.
    return static_cast<int>(list.split(u'\n', Qt::SkipEmptyParts).size()) - 2;
}

const QMap<QString, QString>& SomchaiAnswers() {
    // Fixed texts, the ages included, so they do not move with the day the test runs.
    static const QMap<QString, QString> answers{
        {QStringLiteral("MyCID"), QStringLiteral("3-4099-00123-45-1")},
        {QStringLiteral("MyBar"), QStringLiteral("3409900123451")},
        {QStringLiteral("MyFullName"), QStringLiteral("นายสมชาย ใจดี")},
        {QStringLiteral("MySEX"), QStringLiteral("ชาย")},
        {QStringLiteral("MyBD"), QStringLiteral("15 เมษายน 2530")},
        {QStringLiteral("MyORG"), QStringLiteral("ท้องถิ่นอำเภอเมืองขอนแก่น/ขอนแก่น")},
        {QStringLiteral("MyREL"), QStringLiteral("พุทธ")},
        {QStringLiteral("MyOAGE"), QStringLiteral("34 ปี")},
        {QStringLiteral("MyAGE"), QStringLiteral("38 ปี")},
        {QStringLiteral("MyNO"), QStringLiteral("99")},
        {QStringLiteral("MyMOO"), QStringLiteral("หมู่ที่ 5")},
        {QStringLiteral("MyTR"), QString()},
        {QStringLiteral("MySOI"), QString()},
        {QStringLiteral("MyRD"), QString()},
        {QStringLiteral("MyAP"), QStringLiteral("อำเภอเมืองขอนแก่น")},
        {QStringLiteral("MyTB"), QStringLiteral("ตำบลในเมือง")},
        {QStringLiteral("MyCW"), QStringLiteral("จังหวัดขอนแก่น")},
        {QStringLiteral("MyREF"), QStringLiteral("40010412000012345678")},
        {QStringLiteral("MyREM"), QStringLiteral("ใช้ในราชการตร.")},
        {QStringLiteral("MyISSUE"), QStringLiteral("10 มกราคม 2565")},
        {QStringLiteral("MyEXPIRY"), QStringLiteral("14 เมษายน 2573")},
    };
    return answers;
}

GetValueHandler AnswersFrom(const QMap<QString, QString>& answers) {
    // The handler holds its own copy of the map and may outlive the argument. A name that is
    // present with an empty answer still counts as answered; only an absent one gives nullopt.
    return [answers](const QString& name) -> std::optional<QString> {
        const auto found = answers.find(name);
        if (found == answers.end()) {
            return std::nullopt;
        }
        return *found;
    };
}

GetValueHandler CardReadAnswers(const std::string& cardName) {
    // A fixed day of reading keeps values that depend on the date the same on every run.
    const CalendarDate today{std::chrono::year(2026), std::chrono::month(12), std::chrono::day(15)};
    ThaiNationalID card = CardFileRecord(cardName);
    // Must come before the lambda copies the card, or the answers would lack the values completed
    // here.
    CompleteRecord(card, ReadMoment{today, "09:05", AgeMode::YearsAndMonths, {}});
    return [card](const QString& name) -> std::optional<QString> {
        constexpr int kGroupedCid = 1;
        constexpr int kMonthNames = 5;
        const ReportSources sources{card, kGroupedCid, kMonthNames, true, "ใช้ในราชการตร."};
        const std::optional<std::string> value = ReportVariableValue(name.toStdString(), sources);
        if (!value) {
            return std::nullopt;
        }
        return QString::fromStdString(*value);
    };
}

EnterRectHandler PhotoEnterRect(const QString& photo) {
    return [photo](ReportObject& object) {
        if (object.Kind == ReportObjectKind::Picture && object.Name == QStringLiteral("MyPIC")) {
            // A path to a file that does not exist hides the picture as well. Objects of another
            // kind or name are left untouched.
            object.Visible = !photo.isEmpty() && QFileInfo::exists(photo);
            object.PictureFile = photo;
        }
    };
}

QString SomchaiPhoto() {
    return QStringLiteral(KORAVEN_CARDS_DIR "/somchai.jpg");
}

QString DefaultTemplate() {
    return QStringLiteral(KORAVEN_REPORT_TEMPLATE);
}

QString OutputFile(const QString& name) {
    // Only joins the path; neither the folder nor the file is created here.
    return QDir(QStringLiteral(KORAVEN_REPORT_OUTPUT_DIR)).filePath(name);
}
