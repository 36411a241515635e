#include "output/report_parser.h"
#include "tests/output/report/report_test_tools.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

ReportTemplateLoad parse(const char* text) {
    return parseTemplate(QByteArray(text), "test.lrf");
}

const ReportObject& onlyObject(const ReportTemplateLoad& load) {
    EXPECT_EQ(load.report->pages.size(), 1u);
    EXPECT_EQ(load.report->pages[0].size(), 1u);
    return load.report->pages[0][0];
}

} // namespace

TEST(ReportParser, ReadsEveryKindOfObject) {
    const ReportTemplateLoad load =
        parse("# a comment\n"
              "\n"
              "page size=A5 orientation=landscape margin=10 top=20\n"
              "text x=1 y=2.5 w=30 h=8 font=\"Tlwg Typo\" size=9.5 bold "
              "italic align=right valign=middle wrap color=#ff0000 "
              "| ชื่อ [MyFullName] # not a comment\n"
              "line x1=0 y1=1 x2=100 y2=1 pen=0.5 style=dash\n"
              "  box x=0 y=0 w=50 h=20 fill=#eee pen=0\n"
              "newpage\n"
              "picture name=MyPIC x=5 y=6 w=30 h=36 keepaspect\n"
              "barcode x=1 y=2 w=40 h=12 type=qrcode showtext | [MyBar]\n");
    ASSERT_TRUE(load.ok()) << load.error->describe().toStdString();
    const ReportTemplate& report = *load.report;
    EXPECT_EQ(report.page.paperSize, QSizeF(148, 210));
    EXPECT_TRUE(report.page.landscape);
    EXPECT_EQ(report.page.margins, QMarginsF(10, 20, 10, 10));
    ASSERT_EQ(report.pages.size(), 2u);
    ASSERT_EQ(report.pages[0].size(), 3u);
    ASSERT_EQ(report.pages[1].size(), 2u);

    const ReportObject& text = report.pages[0][0];
    EXPECT_EQ(text.kind, ReportObjectKind::Text);
    EXPECT_EQ(text.line, 4);
    EXPECT_EQ(text.rect, QRectF(1, 2.5, 30, 8));
    EXPECT_EQ(text.font.family, "Tlwg Typo");
    EXPECT_EQ(text.font.size, 9.5);
    EXPECT_TRUE(text.font.bold && text.font.italic && !text.font.underline);
    EXPECT_EQ(text.alignment, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_TRUE(text.wrap);
    EXPECT_EQ(text.color, QColor(255, 0, 0));
    EXPECT_EQ(text.content, "ชื่อ [MyFullName] # not a comment");

    const ReportObject& line = report.pages[0][1];
    EXPECT_EQ(line.kind, ReportObjectKind::Line);
    EXPECT_EQ(line.rect.topLeft(), QPointF(0, 1));
    EXPECT_EQ(line.rect.bottomRight(), QPointF(100, 1));
    EXPECT_EQ(line.penWidth, 0.5);
    EXPECT_EQ(line.penStyle, Qt::DashLine);

    const ReportObject& box = report.pages[0][2];
    EXPECT_EQ(box.fill, QColor(0xee, 0xee, 0xee));
    EXPECT_EQ(box.penWidth, 0.0);

    const ReportObject& picture = report.pages[1][0];
    EXPECT_EQ(picture.kind, ReportObjectKind::Picture);
    EXPECT_EQ(picture.name, "MyPIC");
    EXPECT_TRUE(picture.keepAspect);
    EXPECT_TRUE(picture.visible);

    const ReportObject& barcode = report.pages[1][1];
    EXPECT_EQ(barcode.barcodeType, BarcodeType::QRCode);
    EXPECT_TRUE(barcode.showText);
    EXPECT_EQ(barcode.content, "[MyBar]");
}

TEST(ReportParser, DefaultsAndEscapes) {
    const ReportTemplateLoad load = parse("text x=0 y=0 w=10 h=10 | a\\nb \\\\ c\\t [x]\r\n");
    ASSERT_TRUE(load.ok());
    const ReportObject& text = onlyObject(load);
    EXPECT_EQ(text.content, "a\nb \\ c\\t [x]");
    EXPECT_EQ(text.font.family, "Loma");
    EXPECT_EQ(text.font.size, 12.0);
    EXPECT_EQ(text.alignment, Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(text.color, QColor(Qt::black));
    EXPECT_EQ(load.report->page.paperSize, QSizeF(210, 297));
    EXPECT_EQ(load.report->page.margins, QMarginsF(15, 15, 15, 15));
}

TEST(ReportParser, FaultsNameTheFileAndLine) {
    const struct {
        const char* text;
        int line;
        const char* message;
    } cases[] = {
        {"# ok\ntxet x=1 | a\n", 2, "unknown keyword \"txet\""},
        {"text x=1O y=0 w=1 h=1\n", 1, "\"1O\" is not a number for x"},
        {"text x=1e3 y=0 w=1 h=1\n", 1, "\"1e3\" is not a number for x"},
        {"\n\ntext x=0 y=0 h=1 | a\n", 3, "\"w\" is missing"},
        {"box x=0 y=0 w=1 h=1 colour=#000000\n", 1, "unknown keyword \"colour\""},
        {"text x=0 y=0 w=1 h=1 font=\"Loma | a\n", 1, "quoted value of \"font\" is not closed"},
        {"text x=0 y=0 w=1 h=1 size=0 | a\n", 1, "size=0 is outside 1 to 200"},
        {"text x=0 y=0 w=-1 h=1 | a\n", 1, "w=-1 is outside 0 to 2000"},
        {"line x1=0 y1=0 x2=1 y2=1 color=red\n", 1, "\"red\" is not a colour for color"},
        {"text x=0 y=0 w=1 h=1 align=middle\n", 1, "\"middle\" is not a value of align"},
        {"text x=0 y=0 w=1 h=1\npage size=A4\n", 2, "\"page\" must come once"},
        {"page size=A9\n", 1, "unknown paper size \"A9\""},
        {"box x=0 y=0 w=1 h=1 | text\n", 1, "\"box\" takes no text after \"|\""},
        {"text x=0 x=1 y=0 w=1 h=1\n", 1, "\"x\" is given twice"},
        {"text x=0 y=0 w=1 h=1 bold=yes\n", 1, "\"bold\" takes no value"},
        {"text x= y=0 w=1 h=1\n", 1, "\"\" is not a number for x"},
        {"text x=0 y=0 w=1 h=1 size\n", 1, "\"size\" needs a value"},
        {"x=1 text\n", 1, "a line must begin with a keyword"},
        {"text x=0 y=0 w=1 h=1 font=\"Loma\"bold\n", 1, "a blank is missing after \"font\""},
        {"# ok\n\ntext x=0 y=0 w=1 h=1 | \xE0\xB8\n", 3, "the text is not UTF-8"},
        {"newpage\nnewpage | x\n", 2, "\"newpage\" takes no text after \"|\""},
    };
    for (const auto& c : cases) {
        const ReportTemplateLoad load = parse(c.text);
        ASSERT_FALSE(load.ok()) << c.text;
        ASSERT_TRUE(load.error.has_value());
        EXPECT_EQ(load.error->file, "test.lrf");
        EXPECT_EQ(load.error->line, c.line) << c.text;
        EXPECT_TRUE(load.error->message.contains(QString::fromUtf8(c.message)))
            << c.text << " gave: " << load.error->message.toStdString();
        EXPECT_TRUE(
            load.error->describe().startsWith(QStringLiteral("test.lrf, line %1: ").arg(c.line)))
            << load.error->describe().toStdString();
    }
}

TEST(ReportParser, AtMostOneHundredPages) {
    const QByteArray pages = QByteArray("newpage\n").repeated(99);
    EXPECT_EQ(parseTemplate(pages, "pages.lrf").report->pages.size(), 100u);
    const ReportTemplateLoad tooMany = parseTemplate(pages + "newpage\n", "pages.lrf");
    ASSERT_FALSE(tooMany.ok());
    EXPECT_EQ(tooMany.error->describe(), "pages.lrf, line 100: a template has at most 100 pages");
}

TEST(ReportParser, FilesThatCannotBeRead) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("rep01.lrf"));
    const struct {
        QString path;
        const char* message;
    } cases[] = {
        {missing, "does not exist"},
        {folder.path(), "is not a file"},
    };
    for (const auto& c : cases) {
        const ReportTemplateLoad load = loadReportTemplate(c.path);
        ASSERT_FALSE(load.ok());
        EXPECT_EQ(load.error->line, 0);
        EXPECT_EQ(load.error->describe(),
                  c.path + QStringLiteral(": the report template ") + QString::fromUtf8(c.message));
    }
}

TEST(ReportParser, DefaultTemplateHoldsEveryVariableAndThePhoto) {
    const ReportTemplateLoad load = loadReportTemplate(defaultTemplate());
    ASSERT_TRUE(load.ok()) << load.error->describe().toStdString();
    ASSERT_EQ(load.report->pages.size(), 1u);
    QString contents;
    int photos = 0;
    for (const ReportObject& object : load.report->pages[0]) {
        contents += object.content;
        photos += object.kind == ReportObjectKind::Picture && object.name == "MyPIC";
    }
    EXPECT_EQ(photos, 1);
    for (const QString& name : somchaiAnswers().keys()) {
        EXPECT_TRUE(contents.contains(u'[' + name + u']')) << name.toStdString();
    }
}

// No content, however strange, may crash the loader.
TEST(ReportParser, RandomTextNeverCrashes) {
    const QByteArray pieces[] = {
        "text ", "box ", "line ",   "x=", "y=1 ",           "\"",   "| ",   "[",     "]",
        "\\",    "=",    " ",       "\n", "\xE0",           "\xB8", "-1.5", "page ", "w=3 ",
        "font=", "#",    "newpage", "\r", QByteArray(1, 0), "bold "};
    QRandomGenerator random(8);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray text;
        const int length = random.bounded(1, 30);
        for (int i = 0; i < length; ++i) {
            text += pieces[random.bounded(static_cast<int>(std::size(pieces)))];
        }
        const ReportTemplateLoad load = parseTemplate(text, "random.lrf");
        EXPECT_NE(load.ok(), load.error.has_value());
        loaded += load.ok();
    }
    EXPECT_GT(loaded, 0);
}
