/*
 * Follows a report from template text to drawn page. ParseTemplate gives the template,
 * PrepareReport fills it using two callbacks, one for variables and one called for each object
 * before it is filled, and RenderReportPage draws a page whose pixels are then counted. The last
 * test runs the same steps through the Report component, which keeps the loaded template and the
 * callbacks between calls.
 */
#include "output/report_engine.h"
#include "output/report_painter.h"
#include "output/report_parser.h"
#include "tests/support/report_test_tools.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

ReportTemplate Parsed(const char* text) {
    ReportTemplateLoad load = ParseTemplate(QByteArray(text), "test.lrf");
    EXPECT_TRUE(load.Ok()) << load.Error->Describe().toStdString();
    // EXPECT_TRUE does not stop the test, so a template that failed to load is replaced by an
    // empty one instead of reading an empty optional.
    return load.Ok() ? *load.Report : ReportTemplate{};
}

// How many pixels of the area (mm, inside the margins) are not white.
int InkIn(const QImage& page, const QRectF& mm, double marginMm, int dpi) {
    // At 50 dpi a millimetre is about 1.97 dots. With a margin of 10 mm, an object at x=90 starts
    // near dot 197, and a square of 20 mm covers about 39 by 39 dots.
    const double dotsPerMm = dpi / 25.4;
    const QRect area = QRectF((mm.x() + marginMm) * dotsPerMm, (mm.y() + marginMm) * dotsPerMm,
                              mm.width() * dotsPerMm, mm.height() * dotsPerMm)
                           .toRect();
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ink += page.pixel(x, y) != qRgb(255, 255, 255);
        }
    }
    return ink;
}

} // namespace

TEST(ReportVariables, FillsAnsweredNamesAndKeepsTheRest) {
    // MyLoop's value looks like a variable itself. It must appear as it is, so filled text is not
    // searched again.
    const GetValueHandler getValue = AnswersFrom(
        {{"MyCID", "1-2345-67890-12-3"}, {"MyEmpty", ""}, {"MyLoop", "[MyCID]"}, {"ชื่อ", "สมชาย"}});
    // An empty value between two blanks takes one of them away, so no gap is left: "a [MyEmpty]
    // [MyEmpty] b" has three blanks and loses two. At the end of the text the blank stays, and of
    // the three blanks in "a [MyEmpty]  b" two remain. An unknown name keeps its brackets, and an
    // unclosed bracket is plain text.
    const struct {
        const char* Text;
        const char* Filled;
    } cases[] = {
        {"[MyCID]", "1-2345-67890-12-3"},
        {"เลข [MyCID] ครับ", "เลข 1-2345-67890-12-3 ครับ"},
        {"[mycid]", "[mycid]"},
        {"[MyCID][MyCID]", "1-2345-67890-12-3"
                           "1-2345-67890-12-3"},
        {"a[MyEmpty]b", "ab"},
        {"a [MyEmpty] [MyEmpty] b", "a b"},
        {"a [MyEmpty]", "a "},
        {"a [MyEmpty]  b", "a  b"},
        {"[MyLoop]", "[MyCID]"},
        {"[ชื่อ]", "สมชาย"},
        {"[]", "[]"},
        {"[a [MyCID]]", "[a 1-2345-67890-12-3]"},
        {"[MyCID", "[MyCID"},
        {"MyCID]", "MyCID]"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FillVariables(QString::fromUtf8(c.Text), getValue), QString::fromUtf8(c.Filled))
            << c.Text;
    }
    // Without a handler, variables stay in the text as they are written.
    EXPECT_EQ(FillVariables("[MyCID]", GetValueHandler()), "[MyCID]");
}

TEST(ReportEngine, AnnouncesEachObjectBeforeAskingForItsVariables) {
    const ReportTemplate report = Parsed("text name=first x=0 y=0 w=10 h=5 | [A] and [B]\n"
                                         "box x=0 y=0 w=5 h=5\n"
                                         "newpage\n"
                                         "barcode name=code x=0 y=10 w=40 h=10 | [C]\n");
    QStringList events;
    const PreparedReport prepared = PrepareReport(
        report,
        [&](const QString& name) -> std::optional<QString> {
            events << "value " + name;
            // Only C gets an answer, so the first text keeps its brackets and the barcode receives
            // digits that it can encode.
            return name == "C" ? std::optional<QString>("12345") : std::nullopt;
        },
        [&](ReportObject& object) {
            events << "enter " + object.Name + u' ' + QString::number(object.Line);
        });
    EXPECT_EQ(events, QStringList({"enter first 1", "value A", "value B", "enter  2",
                                   "enter code 4", "value C"}));
    ASSERT_EQ(prepared.Pages.size(), 2u);
    EXPECT_EQ(prepared.Pages[0][0].Text, "[A] and [B]");
    EXPECT_EQ(prepared.Pages[1][0].Text, "12345");
    EXPECT_TRUE(prepared.Pages[1][0].Symbol.has_value());
}

TEST(ReportEngine, HiddenObjectsAndMissingPicturesDrawNothing) {
    const ReportTemplate report = Parsed("page margin=10\n"
                                         "picture name=MyPIC x=0 y=0 w=30 h=36\n"
                                         "text name=hide x=40 y=0 w=40 h=10 size=20 | ข้อความ\n"
                                         "box x=90 y=0 w=20 h=20 fill=#000000\n");
    const int dpi = 50;
    // These repeat the positions in the template above, in millimetres inside the margins, and
    // must change along with it.
    const QRectF photo(0, 0, 30, 36), text(40, 0, 40, 10), box(90, 0, 20, 20);
    // A picture that is hidden, missing or not an image leaves its area white without failing the
    // report.
    const struct {
        QString PhotoFile;
        bool ShowPhoto;
        bool HideText;
        bool PhotoInk;
    } cases[] = {
        {SomchaiPhoto(), true, false, true},
        {SomchaiPhoto(), false, true, false},
        {SomchaiPhoto() + ".missing", true, false, false},
        {DefaultTemplate(), true, true, false}, // a file that is no image
    };
    for (const auto& c : cases) {
        const PreparedReport prepared =
            PrepareReport(report, GetValueHandler(), [&](ReportObject& object) {
                if (object.Name == "MyPIC") {
                    object.Visible = c.ShowPhoto;
                    object.PictureFile = c.PhotoFile;
                }
                if (object.Name == "hide") {
                    object.Visible = !c.HideText;
                }
            });
        const QImage page = RenderReportPage(prepared, 0, dpi);
        ASSERT_FALSE(page.isNull());
        // The photo area is about 59 by 71 dots, some 4200 in all, so 500 tells a picture from a
        // few stray dots.
        EXPECT_EQ(InkIn(page, photo, 10, dpi) > 500, c.PhotoInk) << c.PhotoFile.toStdString();
        EXPECT_EQ(InkIn(page, text, 10, dpi) > 0, !c.HideText);
        // The box has no conditions and must always show, which proves that the page was really
        // drawn when the other areas are empty. Of its 1521 or so dots more than 1000 must be
        // dark.
        EXPECT_GT(InkIn(page, box, 10, dpi), 1000);
    }
    // Pages count from 0, so index 1 is past the end of a report of one page and gives a null
    // image.
    EXPECT_TRUE(RenderReportPage(PrepareReport(report, {}, {}), 1, dpi).isNull());
}

TEST(ReportEngine, ReportComponentLoadsPreparesAndReportsFaults) {
    Report report;
    // Preparing before a template is loaded is refused with false and must not crash.
    EXPECT_FALSE(report.Prepare());
    EXPECT_EQ(report.LoadFromFile(DefaultTemplate()), std::nullopt);
    EXPECT_TRUE(report.IsLoaded());
    report.SetGetValue(AnswersFrom(SomchaiAnswers()));
    report.SetEnterRect(PhotoEnterRect(QString()));
    ASSERT_TRUE(report.Prepare());
    ASSERT_EQ(report.Prepared().Pages.size(), 1u);

    // Loading returns the fault, or nothing on success. A failed load also drops the template
    // loaded before, so Prepare must not go on with the old one.
    const std::optional<ReportTemplateError> error =
        report.LoadFromFile("no-such-folder/rep01.lrf");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Describe(), "no-such-folder/rep01.lrf: the report template does not exist");
    EXPECT_FALSE(report.IsLoaded());
    EXPECT_FALSE(report.Prepare());
    // Even now, with no template loaded, the export answers with a message that names the output
    // path.
    EXPECT_EQ(report.ExportPdf("/no-such-folder/out.pdf"),
              std::optional<QString>("/no-such-folder/out.pdf cannot be written"));
}
