/*
 * Parses report templates from text and checks either the objects that result or the fault that is
 * reported. A template has one object or command per line: a keyword, its attributes and, for some
 * kinds, a text after a bar. A load result carries a report or an error, and the error gives file,
 * line and message. The tests cover a full template, the defaults, a table of faults, the page
 * limit, unreadable files, the delivered default template and random input.
 */
#include "output/report_parser.h"
#include "tests/support/report_test_tools.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

ReportTemplateLoad Parse(const char* text) {
    // QByteArray(text) ends at the first zero byte, so text holding one must go to ParseTemplate
    // directly.
    return ParseTemplate(QByteArray(text), "test.lrf");
}

// Returns a reference into the load result, which must therefore outlive it: pass a named
// variable, not a temporary. The checks do not stop the test, so a template without objects would
// still be indexed here.
const ReportObject& OnlyObject(const ReportTemplateLoad& load) {
    EXPECT_EQ(load.Report->Pages.size(), 1u);
    EXPECT_EQ(load.Report->Pages[0].size(), 1u);
    return load.Report->Pages[0][0];
}

} // namespace

TEST(ReportParser, ReadsEveryKindOfObject) {
    const ReportTemplateLoad load =
        Parse("# a comment\n"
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
    ASSERT_TRUE(load.Ok()) << load.Error->Describe().toStdString();
    const ReportTemplate& report = *load.Report;
    // The paper size stays upright, 148 by 210 mm for A5. Landscape is a separate flag and does
    // not swap the sides.
    EXPECT_EQ(report.Page.PaperSize, QSizeF(148, 210));
    EXPECT_TRUE(report.Page.Landscape);
    // The order is left, top, right, bottom. "margin" sets all four and "top" then replaces one of
    // them.
    EXPECT_EQ(report.Page.Margins, QMarginsF(10, 20, 10, 10));
    ASSERT_EQ(report.Pages.size(), 2u);
    ASSERT_EQ(report.Pages[0].size(), 3u);
    ASSERT_EQ(report.Pages[1].size(), 2u);

    const ReportObject& text = report.Pages[0][0];
    EXPECT_EQ(text.Kind, ReportObjectKind::Text);
    // Lines count from 1, with comments and blank lines included, so the fourth line of the file
    // is 4.
    EXPECT_EQ(text.Line, 4);
    EXPECT_EQ(text.Rect, QRectF(1, 2.5, 30, 8));
    EXPECT_EQ(text.Font.Family, "Tlwg Typo");
    EXPECT_EQ(text.Font.Size, 9.5);
    EXPECT_TRUE(text.Font.Bold && text.Font.Italic && !text.Font.Underline);
    EXPECT_EQ(text.Alignment, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_TRUE(text.Wrap);
    EXPECT_EQ(text.Color, QColor(255, 0, 0));
    // After the bar everything is text, including "#" and later words. The blank right after the
    // bar is dropped.
    EXPECT_EQ(text.Content, "ชื่อ [MyFullName] # not a comment");

    const ReportObject& line = report.Pages[0][1];
    EXPECT_EQ(line.Kind, ReportObjectKind::Line);
    // A line object keeps its two end points as corners of Rect, so a horizontal line has a height
    // of 0.
    EXPECT_EQ(line.Rect.topLeft(), QPointF(0, 1));
    EXPECT_EQ(line.Rect.bottomRight(), QPointF(100, 1));
    EXPECT_EQ(line.PenWidth, 0.5);
    EXPECT_EQ(line.PenStyle, Qt::DashLine);

    const ReportObject& box = report.Pages[0][2];
    // The short form #eee doubles each digit to #eeeeee.
    EXPECT_EQ(box.Fill, QColor(0xee, 0xee, 0xee));
    EXPECT_EQ(box.PenWidth, 0.0);

    const ReportObject& picture = report.Pages[1][0];
    EXPECT_EQ(picture.Kind, ReportObjectKind::Picture);
    EXPECT_EQ(picture.Name, "MyPIC");
    EXPECT_TRUE(picture.KeepAspect);
    EXPECT_TRUE(picture.Visible);

    const ReportObject& barcode = report.Pages[1][1];
    EXPECT_EQ(barcode.Barcode, BarcodeType::QRCode);
    EXPECT_TRUE(barcode.ShowText);
    EXPECT_EQ(barcode.Content, "[MyBar]");
}

TEST(ReportParser, DefaultsAndEscapes) {
    const ReportTemplateLoad load = Parse("text x=0 y=0 w=10 h=10 | a\\nb \\\\ c\\t [x]\r\n");
    ASSERT_TRUE(load.Ok());
    const ReportObject& text = OnlyObject(load);
    EXPECT_EQ(text.Content, "a\nb \\ c\\t [x]");
    // From here on come the values used when a line leaves an attribute out. Page size and margins
    // have defaults even without a "page" line.
    EXPECT_EQ(text.Font.Family, "Loma");
    EXPECT_EQ(text.Font.Size, 12.0);
    EXPECT_EQ(text.Alignment, Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(text.Color, QColor(Qt::black));
    EXPECT_EQ(load.Report->Page.PaperSize, QSizeF(210, 297));
    EXPECT_EQ(load.Report->Page.Margins, QMarginsF(15, 15, 15, 15));
}

TEST(ReportParser, FaultsNameTheFileAndLine) {
    // Each row gives a faulty template, the line to be named and a part of the message. Numbers
    // are plain decimals: neither the letter O in "1O" nor the exponent in "1e3" is accepted. The
    // UTF-8 row ends with two of the three bytes of a Thai character.
    const struct {
        const char* Text;
        int Line;
        const char* Message;
    } cases[] = {
        {"# ok\ntxet x=1 | a\n", 2, "unknown keyword \"txet\""},
        {"text x=1O y=0 w=1 h=1\n", 1, "\"1O\" is not a number for x"},
        {"text x=1e3 y=0 w=1 h=1\n", 1, "\"1e3\" is not a number for x"},
        {"\n\ntext x=0 y=0 h=1 | a\n", 3, "\"w\" is missing"},
        {"box x=0 y=0 w=1 h=1 colour=#000000\n", 1, "\"box\" has no attribute \"colour\""},
        {"page size=A4 margins=5\n", 1, "\"page\" has no attribute \"margins\""},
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
        const ReportTemplateLoad load = Parse(c.Text);
        // ASSERT ends the whole test at the first template that loads by mistake, since the lines
        // below read its error.
        ASSERT_FALSE(load.Ok()) << c.Text;
        ASSERT_TRUE(load.Error.has_value());
        EXPECT_EQ(load.Error->File, "test.lrf");
        EXPECT_EQ(load.Error->Line, c.Line) << c.Text;
        EXPECT_TRUE(load.Error->Message.contains(QString::fromUtf8(c.Message)))
            << c.Text << " gave: " << load.Error->Message.toStdString();
        EXPECT_TRUE(
            load.Error->Describe().startsWith(QStringLiteral("test.lrf, line %1: ").arg(c.Line)))
            << load.Error->Describe().toStdString();
    }
}

TEST(ReportParser, AtMostOneHundredPages) {
    const QByteArray pages = QByteArray("newpage\n").repeated(99);
    EXPECT_EQ(ParseTemplate(pages, "pages.lrf").Report->Pages.size(), 100u);
    const ReportTemplateLoad tooMany = ParseTemplate(pages + "newpage\n", "pages.lrf");
    ASSERT_FALSE(tooMany.Ok());
    EXPECT_EQ(tooMany.Error->Describe(), "pages.lrf, line 100: a template has at most 100 pages");
}

TEST(ReportParser, FilesThatCannotBeRead) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("rep01.lrf"));
    const struct {
        QString Path;
        const char* Message;
    } cases[] = {
        {missing, "does not exist"},
        {folder.path(), "is not a file"},
    };
    for (const auto& c : cases) {
        const ReportTemplateLoad load = LoadReportTemplate(c.Path);
        ASSERT_FALSE(load.Ok());
        EXPECT_EQ(load.Error->Line, 0);
        EXPECT_EQ(load.Error->Describe(),
                  c.Path + QStringLiteral(": the report template ") + QString::fromUtf8(c.Message));
    }
}

TEST(ReportParser, DefaultTemplateHoldsEveryVariableAndThePhoto) {
    const ReportTemplateLoad load = LoadReportTemplate(DefaultTemplate());
    ASSERT_TRUE(load.Ok()) << load.Error->Describe().toStdString();
    ASSERT_EQ(load.Report->Pages.size(), 1u);
    QString contents;
    int photos = 0;
    for (const ReportObject& object : load.Report->Pages[0]) {
        contents += object.Content;
        photos += object.Kind == ReportObjectKind::Picture && object.Name == "MyPIC";
    }
    EXPECT_EQ(photos, 1);
    // The sample answers serve as the list of variable names, so a name added there must also
    // appear in the default template. The brackets keep a name from matching inside a longer one.
    for (const QString& name : SomchaiAnswers().keys()) {
        EXPECT_TRUE(contents.contains(u'[' + name + u']')) << name.toStdString();
    }
}

// No content, however strange, may crash the loader.
TEST(ReportParser, RandomTextNeverCrashes) {
    // Fragments of valid syntax get further into the parser than random bytes would. Among them
    // are single bytes of a Thai character and a zero byte, made with QByteArray(1, 0) because a
    // string literal would end at it.
    const QByteArray pieces[] = {
        "text ", "box ", "line ",   "x=", "y=1 ",           "\"",   "| ",   "[",     "]",
        "\\",    "=",    " ",       "\n", "\xE0",           "\xB8", "-1.5", "page ", "w=3 ",
        "font=", "#",    "newpage", "\r", QByteArray(1, 0), "bold "};
    // The fixed seed gives the same texts on each run, so a crash can be repeated.
    QRandomGenerator random(8);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray text;
        // The upper bound is excluded, so a text has 1 to 29 pieces.
        const int length = random.bounded(1, 30);
        for (int i = 0; i < length; ++i) {
            text += pieces[random.bounded(static_cast<int>(std::size(pieces)))];
        }
        const ReportTemplateLoad load = ParseTemplate(text, "random.lrf");
        // Exactly one of the two must hold: a template that loaded, or an error that says why not.
        EXPECT_NE(load.Ok(), load.Error.has_value());
        loaded += load.Ok();
    }
    // If no text loaded, the rounds would have tried only the paths that end in an error.
    EXPECT_GT(loaded, 0);
}
