/*
 * Shows a prepared report in a dialog and sends it to a printer or a PDF file. One printer object,
 * OwnPrinter, carries the page layout for all of this: the page set-up dialog edits it, the
 * preview widget draws with it and the PDF takes its layout from it. PaintPages draws for both
 * screen and paper, whenever the widget emits paintRequested. The constructor creates the layout
 * before it calls BuildToolBar, and adds the view after it, so that the buttons end up above the
 * pages.
 */
#include "output/report_preview.h"

#include "output/report_painter.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Zooming in multiplies the scale by this and zooming out divides by it, so one step each way
// returns to the start: 100 % to 125 % and back.
constexpr qreal zoomStep = 1.25;

} // namespace

ReportPreview::ReportPreview(const PreparedReport& report, QWidget* parent)
    : QDialog(parent), Report(report), OwnPrinter(QPrinter::HighResolution) {
    setWindowTitle(QStringLiteral("ตัวอย่างก่อนพิมพ์"));
    // The template's page settings must be on the printer before the widget first asks for pages,
    // or these would be laid out for the printer's default paper.
    OwnPrinter.setPageLayout(ReportPageLayout(Report.Page));
    View = new QPrintPreviewWidget(&OwnPrinter, this);
    View->setZoomMode(QPrintPreviewWidget::FitInView);
    connect(View, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::PaintPages);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    BuildToolBar();
    layout->addWidget(View);
    FitOnScreen(QSize(820, 980));
}

// As large as asked, but never beyond the screen's free area (the frame's
// title bar included), and centred on it: a preview whose title bar lies
// above the screen cannot be moved.
void ReportPreview::FitOnScreen(const QSize& wanted) {
    // Without a screen there is no area to fit into, so the wanted size is taken as it is and the
    // position is left to the window system.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        resize(wanted);
        return;
    }
    const QRect area = screen->availableGeometry();
    constexpr int kFrame = 40; // title bar and borders of a common window manager
    // On a free area of 1366 x 728 the limit is 1326 x 688, so 820 x 980 becomes 820 x 688; the
    // frame then starts at (1366 - 820 - 40) / 2 = 253 from the left and 0 from the top.
    resize(wanted.boundedTo(area.size() - QSize(kFrame, kFrame)));
    // A window's position is that of its frame.
    move(area.left() + (area.width() - width() - kFrame) / 2,
         area.top() + (area.height() - height() - kFrame) / 2);
}

// The dialog owns the action. An empty key sequence gives an action without a shortcut.
QAction* ReportPreview::MakeAction(const QString& text, const QKeySequence& shortcut,
                                   void (ReportPreview::*slot)()) {
    auto* action = new QAction(text, this);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void ReportPreview::BuildToolBar() {
    auto* bar = new QToolBar(this);
    bar->addAction(
        MakeAction(QStringLiteral("ขยาย"), QKeySequence::ZoomIn, &ReportPreview::ZoomIn));
    bar->addAction(
        MakeAction(QStringLiteral("ย่อ"), QKeySequence::ZoomOut, &ReportPreview::ZoomOut));
    bar->addAction(MakeAction(QStringLiteral("เต็มหน้า"), QKeySequence(), &ReportPreview::FitPage));
    bar->addSeparator();
    bar->addAction(
        MakeAction(QStringLiteral("พิมพ์..."), QKeySequence::Print, &ReportPreview::Print));
    bar->addAction(
        MakeAction(QStringLiteral("ตั้งค่าหน้ากระดาษ..."), QKeySequence(), &ReportPreview::PageSetup));
    bar->addAction(MakeAction(QStringLiteral("บันทึกเป็น PDF..."), QKeySequence::Save,
                              &ReportPreview::ChooseAndSavePdf));
    bar->addSeparator();
    bar->addAction(MakeAction(QStringLiteral("ปิด"), QKeySequence(), &ReportPreview::reject));
    // The cast relies on the constructor having installed a QVBoxLayout already; with no layout
    // set, layout() would be null here.
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);
}

int ReportPreview::PageCount() const {
    return static_cast<int>(Report.Pages.size());
}

void ReportPreview::PaintPages(QPrinter* printer) {
    QPainter painter;
    // When the printer cannot be opened, nothing is drawn. The painter ends by itself when it goes
    // out of scope.
    if (painter.begin(printer)) {
        PaintReport(painter, *printer, Report);
    }
}

void ReportPreview::ZoomIn() {
    View->zoomIn(zoomStep);
}

void ReportPreview::ZoomOut() {
    View->zoomOut(zoomStep);
}

void ReportPreview::FitPage() {
    View->fitInView();
}

void ReportPreview::Print() {
    QPrintDialog dialog(&OwnPrinter, this);
    if (dialog.exec() == QDialog::Accepted) {
        // The widget prints by emitting paintRequested for OwnPrinter, so the paper gets its pages
        // from PaintPages, with the choices just made in the dialog.
        View->print();
    }
}

void ReportPreview::PageSetup() {
    QPageSetupDialog dialog(&OwnPrinter, this);
    if (dialog.exec() == QDialog::Accepted) {
        // The dialog has already changed OwnPrinter's layout; the pages on screen stay as they
        // were until they are painted again.
        View->updatePreview();
    }
}

std::optional<QString> ReportPreview::SaveAsPdf(const QString& path) {
    return WriteReportPdf(Report, path, OwnPrinter.pageLayout());
}

void ReportPreview::ChooseAndSavePdf() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("บันทึกเป็น PDF"),
                                                QDir(folder).filePath(QStringLiteral("report.pdf")),
                                                QStringLiteral("PDF (*.pdf)"));
    // An empty path means that the user cancelled, which is no error.
    if (path.isEmpty()) {
        return;
    }
    // "card" becomes "card.pdf", while "CARD.PDF" is kept as typed.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
    }
    if (const std::optional<QString> error = SaveAsPdf(path)) {
        QMessageBox::warning(this, QStringLiteral("บันทึกเป็น PDF"), *error);
    }
}
