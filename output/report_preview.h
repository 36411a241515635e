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

    int pageCount() const;
    QPrinter& printer() { return printer_; }

    // Saves the report with the page set-up of the preview; the reason on failure.
    std::optional<QString> saveAsPdf(const QString& path);

private:
    void buildToolBar();
    QAction* makeAction(const QString& text, const QKeySequence& shortcut,
                        void (ReportPreview::*slot)());
    void paintPages(QPrinter* printer);
    void zoomIn();
    void zoomOut();
    void fitPage();
    void print();
    void pageSetup();
    void chooseAndSavePdf();

    PreparedReport report_;
    QPrinter printer_;
    QPrintPreviewWidget* view_ = nullptr;
};
