// A report template as anyone may have written it, parsed and, when it
// loads, laid out with a sample read and drawn page by page on the offscreen
// platform.

#include "output/report_engine.h"
#include "output/report_painter.h"
#include "output/report_parser.h"
#include "output/report_values.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/sample_card.h"

namespace {

// Low on purpose: the check is only that a page gives an image, and fewer dots make each drawing
// cheaper.
constexpr int kDotsPerInch = 20;
// Bounds the drawing for a template that lays out to many pages: ten prepared pages are drawn
// three times, two are drawn twice, and none skips the loop.
constexpr std::size_t kPagesDrawn = 3;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    UseOffscreenApplication();
    const ReportTemplateLoad load =
        ParseTemplate(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                      QStringLiteral("rep01.lrf"));
    FuzzCheck(load.Ok() != load.Error.has_value(), "a template loads or says why not");
    if (!load.Ok()) {
        // The text is thrown away; the call is here so that building the message runs for every
        // kind of load error.
        load.Error->Describe();
        return 0;
    }
    // Built once for all inputs. Being static, it can be named in the callback below without a
    // capture.
    static const ThaiNationalID card = SampleCard();
    Report report;
    report.SetTemplate(*load.Report);
    report.SetGetValue([](const QString& name) -> std::optional<QString> {
        const auto value =
            ReportVariableValue(name.toStdString(), ReportSources{card, 2, 5, true, "หมายเหตุ"});
        return value ? std::optional(QString::fromStdString(*value)) : std::nullopt;
    });
    report.SetEnterRect([](ReportObject& object) {
        if (object.Kind == ReportObjectKind::Picture && object.Name == QStringLiteral("MyPIC")) {
            object.Picture = SamplePhoto();
        }
    });
    // The template and both callbacks are set before this call, and the prepared pages are read
    // only after it has succeeded.
    FuzzCheck(report.Prepare(), "a loaded template is prepared");
    const PreparedReport& prepared = report.Prepared();
    for (std::size_t page = 0; page < std::min(prepared.Pages.size(), kPagesDrawn); ++page) {
        FuzzCheck(!RenderReportPage(prepared, static_cast<int>(page), kDotsPerInch).isNull(),
                  "every page is drawn");
    }
    return 0;
}
