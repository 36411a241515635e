#pragma once

#include "output/report_symbol.h"
#include "output/report_template.h"
#include "output/report_variables.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

// The program's notice that an object is about to be filled: it may hide the
// object (visible = false) or name the image file of a picture object.
using EnterRectHandler = std::function<void(ReportObject& object)>;

// One object ready to draw.
struct PreparedObject {
    ReportObject object;                 // as the program left it in EnterRectHandler
    QString text;                        // text and barcode data, variables filled
    QImage picture;                      // a picture object's image, null if none
    std::optional<BarcodeSymbol> symbol; // a barcode's modules, none if not encodable
};

struct PreparedReport {
    ReportPageSetup page;
    std::vector<std::vector<PreparedObject>> pages;
};

// Fills every object of the template, page by page in file order: first
// announces it through `enterRect`, then asks `getValue` for its variables.
PreparedReport prepareReport(const ReportTemplate& report, const GetValueHandler& getValue,
                             const EnterRectHandler& enterRect);

// The report component of a window: load a template, prepare it with the
// program's callbacks, then preview, print or save it.
class Report {
public:
    // On failure the previous template is dropped and the error returned.
    std::optional<ReportTemplateError> loadFromFile(const QString& path);
    void setTemplate(ReportTemplate report);
    bool isLoaded() const { return template_.has_value(); }

    void setGetValue(GetValueHandler getValue) { getValue_ = std::move(getValue); }
    void setEnterRect(EnterRectHandler enterRect) { enterRect_ = std::move(enterRect); }

    // False when no template is loaded.
    bool prepare();
    const PreparedReport& prepared() const { return prepared_; }

    // Writes the prepared report as a PDF file; the reason on failure.
    std::optional<QString> exportPdf(const QString& path) const;

    // Prepares again and shows the preview window modally; the event loop
    // keeps running meanwhile. False when no template is loaded.
    bool showPreview(QWidget* parent = nullptr);

private:
    std::optional<ReportTemplate> template_;
    GetValueHandler getValue_;
    EnterRectHandler enterRect_;
    PreparedReport prepared_;
};
