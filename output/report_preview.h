#pragma once

#include "output/report_engine.h"

#include <QDialog>
#include <QPrinter>

#include <optional>

class QAction;
class QPrintPreviewWidget;

// The preview window of a prepared report: zoom, print, page set-up, save as
// PDF and close. Shown modally, it runs its own event loop, so the program
// keeps handling its events meanwhile.
class ReportPreview : public QDialog {
    Q_OBJECT

public:
    explicit ReportPreview(const PreparedReport& report, QWidget* parent = nullptr);

    int PageCount() const;
    QPrinter& Printer() { return OwnPrinter; }

    // Saves the report with the page set-up of the preview; the reason on failure.
    std::optional<QString> SaveAsPdf(const QString& path);

private:
    void BuildToolBar();
    void FitOnScreen(const QSize& wanted);
    QAction* MakeAction(const QString& text, const QKeySequence& shortcut,
                        void (ReportPreview::*slot)());
    void PaintPages(QPrinter* printer);
    void ZoomIn();
    void ZoomOut();
    void FitPage();
    void Print();
    void PageSetup();
    void ChooseAndSavePdf();

    PreparedReport Report;
    QPrinter OwnPrinter;
    QPrintPreviewWidget* View = nullptr;
};
