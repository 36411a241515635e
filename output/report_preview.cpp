#include "output/report_preview.h"

#include "output/report_painter.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr qreal zoomStep = 1.25;

} // namespace

ReportPreview::ReportPreview(const PreparedReport& report, QWidget* parent)
    : QDialog(parent), report_(report), printer_(QPrinter::HighResolution) {
    setWindowTitle(QStringLiteral("ตัวอย่างก่อนพิมพ์"));
    printer_.setPageLayout(reportPageLayout(report_.page));
    view_ = new QPrintPreviewWidget(&printer_, this);
    view_->setZoomMode(QPrintPreviewWidget::FitInView);
    connect(view_, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintPages);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildToolBar();
    layout->addWidget(view_);
    resize(820, 980);
}

QAction* ReportPreview::makeAction(const QString& text, const QKeySequence& shortcut,
                                   void (ReportPreview::*slot)()) {
    auto* action = new QAction(text, this);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void ReportPreview::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->addAction(
        makeAction(QStringLiteral("ขยาย"), QKeySequence::ZoomIn, &ReportPreview::zoomIn));
    bar->addAction(
        makeAction(QStringLiteral("ย่อ"), QKeySequence::ZoomOut, &ReportPreview::zoomOut));
    bar->addAction(makeAction(QStringLiteral("เต็มหน้า"), QKeySequence(), &ReportPreview::fitPage));
    bar->addSeparator();
    bar->addAction(
        makeAction(QStringLiteral("พิมพ์..."), QKeySequence::Print, &ReportPreview::print));
    bar->addAction(
        makeAction(QStringLiteral("ตั้งค่าหน้ากระดาษ..."), QKeySequence(), &ReportPreview::pageSetup));
    bar->addAction(makeAction(QStringLiteral("บันทึกเป็น PDF..."), QKeySequence::Save,
                              &ReportPreview::chooseAndSavePdf));
    bar->addSeparator();
    bar->addAction(makeAction(QStringLiteral("ปิด"), QKeySequence(), &ReportPreview::reject));
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);
}

int ReportPreview::pageCount() const {
    return static_cast<int>(report_.pages.size());
}

void ReportPreview::paintPages(QPrinter* printer) {
    QPainter painter;
    if (painter.begin(printer)) {
        paintReport(painter, *printer, report_);
    }
}

void ReportPreview::zoomIn() {
    view_->zoomIn(zoomStep);
}

void ReportPreview::zoomOut() {
    view_->zoomOut(zoomStep);
}

void ReportPreview::fitPage() {
    view_->fitInView();
}

void ReportPreview::print() {
    QPrintDialog dialog(&printer_, this);
    if (dialog.exec() == QDialog::Accepted) {
        view_->print();
    }
}

void ReportPreview::pageSetup() {
    QPageSetupDialog dialog(&printer_, this);
    if (dialog.exec() == QDialog::Accepted) {
        view_->updatePreview();
    }
}

std::optional<QString> ReportPreview::saveAsPdf(const QString& path) {
    return writeReportPdf(report_, path, printer_.pageLayout());
}

void ReportPreview::chooseAndSavePdf() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("บันทึกเป็น PDF"),
                                                QDir(folder).filePath(QStringLiteral("report.pdf")),
                                                QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
    }
    if (const std::optional<QString> error = saveAsPdf(path)) {
        QMessageBox::warning(this, QStringLiteral("บันทึกเป็น PDF"), *error);
    }
}
