/*
 * Tests the print preview window in two ways. The first builds it directly from a prepared report,
 * checks its toolbar, paper and place on the screen, then grabs a screenshot and saves a PDF. The
 * second lets the report open the preview itself, which blocks until a timer closes the window.
 */
#include "output/report_engine.h"
#include "output/report_preview.h"
#include "tests/support/report_test_tools.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

PreparedReport SomchaiReport() {
    Report report;
    EXPECT_EQ(report.LoadFromFile(DefaultTemplate()), std::nullopt);
    report.SetGetValue(AnswersFrom(SomchaiAnswers()));
    report.SetEnterRect(PhotoEnterRect(SomchaiPhoto()));
    EXPECT_TRUE(report.Prepare());
    return report.Prepared();
}

} // namespace

TEST(ReportPreview, OffersItsActionsAndSavesThePdf) {
    ReportPreview preview(SomchaiReport());
    EXPECT_EQ(preview.PageCount(), 1);
    QStringList actions;
    // A toolbar's separators are actions too, without a text of interest, so they are skipped. The
    // order of the rest is part of the check.
    for (const QAction* action : preview.findChild<QToolBar*>()->actions()) {
        if (!action->isSeparator()) {
            actions << action->text();
        }
    }
    EXPECT_EQ(actions, QStringList({"ขยาย", "ย่อ", "เต็มหน้า", "พิมพ์...", "ตั้งค่าหน้ากระดาษ...",
                                    "บันทึกเป็น PDF...", "ปิด"}));
    EXPECT_EQ(preview.Printer().pageLayout().pageSize().id(), QPageSize::A4);
    // Within the screen's free area with room for its title bar, whatever its
    // size (the offscreen screen here is smaller than the preview's 820×980).
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Checked before the window is shown and resized, so this is the size and place the
    // constructor chose. Without a frame yet, frameGeometry is the bare window, hence the 30
    // pixels kept for a title bar.
    EXPECT_TRUE(area.contains(preview.frameGeometry()));
    EXPECT_LE(preview.frameGeometry().bottom() + 30, area.bottom())
        << preview.frameGeometry().y() << " " << preview.height() << " in " << area.height();

    // Saving a picture does not create missing folders.
    QDir().mkpath(KORAVEN_SCREENSHOT_DIR);
    preview.resize(720, 640);
    preview.show();
    // Showing and resizing post events that can post more, so several passes let the layout settle
    // before the grab. The fixed number keeps the loop from running on.
    for (int pass = 0; pass < 20; ++pass) {
        QApplication::processEvents();
    }
    preview.grab().save(QStringLiteral(KORAVEN_SCREENSHOT_DIR "/print_preview.png"));

    const QString pdf = OutputFile("preview.pdf");
    EXPECT_EQ(preview.SaveAsPdf(pdf), std::nullopt);
    EXPECT_TRUE(PdfText(pdf).contains("นายสมชาย ใจดี"));
    EXPECT_EQ(PdfImageCount(pdf), 1);
}

// The modal preview runs the event loop, so the program's timers go on.
TEST(ReportPreview, ShownModallyWhileTheEventLoopRuns) {
    Report report;
    ASSERT_EQ(report.LoadFromFile(DefaultTemplate()), std::nullopt);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The fifth tick comes after about 50 ms and can only be reached inside ShowPreview, whose
        // event loop drives the timer. Closing the window there lets the call return.
        if (++ticks == 5) {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        }
    });
    // Must start before ShowPreview, which does not return while the window is open.
    timer.start();
    EXPECT_TRUE(report.ShowPreview());
    EXPECT_GE(ticks, 5);
}
