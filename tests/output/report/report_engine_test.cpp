#include "output/report_engine.h"
#include "output/report_painter.h"
#include "output/report_parser.h"
#include "tests/output/report/report_test_tools.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

ReportTemplate parsed(const char* text) {
    ReportTemplateLoad load = parseTemplate(QByteArray(text), "test.lrf");
    EXPECT_TRUE(load.ok()) << load.error->describe().toStdString();
    return load.ok() ? *load.report : ReportTemplate{};
}

// How many pixels of the area (mm, inside the margins) are not white.
int inkIn(const QImage& page, const QRectF& mm, double marginMm, int dpi) {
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
    const GetValueHandler getValue = answersFrom(
        {{"MyCID", "1-2345-67890-12-3"}, {"MyEmpty", ""}, {"MyLoop", "[MyCID]"}, {"ชื่อ", "สมชาย"}});
    const struct {
        const char* text;
        const char* filled;
    } cases[] = {
        {"[MyCID]", "1-2345-67890-12-3"},
        {"เลข [MyCID] ครับ", "เลข 1-2345-67890-12-3 ครับ"},
        {"[mycid]", "[mycid]"},
        {"[MyCID][MyCID]", "1-2345-67890-12-3"
                           "1-2345-67890-12-3"},
        {"a[MyEmpty]b", "ab"},
        {"[MyLoop]", "[MyCID]"},
        {"[ชื่อ]", "สมชาย"},
        {"[]", "[]"},
        {"[a [MyCID]]", "[a 1-2345-67890-12-3]"},
        {"[MyCID", "[MyCID"},
        {"MyCID]", "MyCID]"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fillVariables(QString::fromUtf8(c.text), getValue), QString::fromUtf8(c.filled))
            << c.text;
    }
    EXPECT_EQ(fillVariables("[MyCID]", GetValueHandler()), "[MyCID]");
}

TEST(ReportEngine, AnnouncesEachObjectBeforeAskingForItsVariables) {
    const ReportTemplate report = parsed("text name=first x=0 y=0 w=10 h=5 | [A] and [B]\n"
                                         "box x=0 y=0 w=5 h=5\n"
                                         "newpage\n"
                                         "barcode name=code x=0 y=10 w=40 h=10 | [C]\n");
    QStringList events;
    const PreparedReport prepared = prepareReport(
        report,
        [&](const QString& name) -> std::optional<QString> {
            events << "value " + name;
            return name == "C" ? std::optional<QString>("12345") : std::nullopt;
        },
        [&](ReportObject& object) {
            events << "enter " + object.name + u' ' + QString::number(object.line);
        });
    EXPECT_EQ(events, QStringList({"enter first 1", "value A", "value B", "enter  2",
                                   "enter code 4", "value C"}));
    ASSERT_EQ(prepared.pages.size(), 2u);
    EXPECT_EQ(prepared.pages[0][0].text, "[A] and [B]");
    EXPECT_EQ(prepared.pages[1][0].text, "12345");
    EXPECT_TRUE(prepared.pages[1][0].symbol.has_value());
}

TEST(ReportEngine, HiddenObjectsAndMissingPicturesDrawNothing) {
    const ReportTemplate report = parsed("page margin=10\n"
                                         "picture name=MyPIC x=0 y=0 w=30 h=36\n"
                                         "text name=hide x=40 y=0 w=40 h=10 size=20 | ข้อความ\n"
                                         "box x=90 y=0 w=20 h=20 fill=#000000\n");
    const int dpi = 50;
    const QRectF photo(0, 0, 30, 36), text(40, 0, 40, 10), box(90, 0, 20, 20);
    const struct {
        QString photoFile;
        bool showPhoto;
        bool hideText;
        bool photoInk;
    } cases[] = {
        {somchaiPhoto(), true, false, true},
        {somchaiPhoto(), false, true, false},
        {somchaiPhoto() + ".missing", true, false, false},
        {defaultTemplate(), true, true, false}, // a file that is no image
    };
    for (const auto& c : cases) {
        const PreparedReport prepared =
            prepareReport(report, GetValueHandler(), [&](ReportObject& object) {
                if (object.name == "MyPIC") {
                    object.visible = c.showPhoto;
                    object.pictureFile = c.photoFile;
                }
                if (object.name == "hide") {
                    object.visible = !c.hideText;
                }
            });
        const QImage page = renderReportPage(prepared, 0, dpi);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(inkIn(page, photo, 10, dpi) > 500, c.photoInk) << c.photoFile.toStdString();
        EXPECT_EQ(inkIn(page, text, 10, dpi) > 0, !c.hideText);
        EXPECT_GT(inkIn(page, box, 10, dpi), 1000);
    }
    EXPECT_TRUE(renderReportPage(prepareReport(report, {}, {}), 1, dpi).isNull());
}

TEST(ReportEngine, ReportComponentLoadsPreparesAndReportsFaults) {
    Report report;
    EXPECT_FALSE(report.prepare());
    EXPECT_EQ(report.loadFromFile(defaultTemplate()), std::nullopt);
    EXPECT_TRUE(report.isLoaded());
    report.setGetValue(answersFrom(somchaiAnswers()));
    report.setEnterRect(photoEnterRect(QString()));
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.prepared().pages.size(), 1u);

    const std::optional<ReportTemplateError> error =
        report.loadFromFile("no-such-folder/rep01.lrf");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->describe(), "no-such-folder/rep01.lrf: the report template does not exist");
    EXPECT_FALSE(report.isLoaded());
    EXPECT_FALSE(report.prepare());
    EXPECT_EQ(report.exportPdf("/no-such-folder/out.pdf"),
              std::optional<QString>("/no-such-folder/out.pdf cannot be written"));
}
