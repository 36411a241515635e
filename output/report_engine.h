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
    ReportObject Object;                 // as the program left it in EnterRectHandler
    QString Text;                        // text and barcode data, variables filled
    std::vector<FilledValue> Values;     // where a text's answers lie in Text
    QImage Picture;                      // a picture object's image, null if none
    std::optional<BarcodeSymbol> Symbol; // a barcode's modules, none if not encodable
};

struct PreparedReport {
    ReportPageSetup Page;
    std::vector<std::vector<PreparedObject>> Pages;
};

// Fills every object of the template, page by page in file order: first
// announces it through `enterRect`, then asks `getValue` for its variables.
PreparedReport PrepareReport(const ReportTemplate& report, const GetValueHandler& getValue,
                             const EnterRectHandler& enterRect);

// The report component of a window: load a template, prepare it with the
// program's callbacks, then preview, print or save it.
class Report {
public:
    // On failure the previous template is dropped and the error returned.
    std::optional<ReportTemplateError> LoadFromFile(const QString& path);
    void SetTemplate(ReportTemplate report);
    bool IsLoaded() const { return Template.has_value(); }

    void SetGetValue(GetValueHandler getValue) { GetValue = std::move(getValue); }
    void SetEnterRect(EnterRectHandler enterRect) { EnterRect = std::move(enterRect); }

    // False when no template is loaded.
    bool Prepare();
    const PreparedReport& Prepared() const { return PreparedPages; }

    // Writes the prepared report as a PDF file; the reason on failure.
    std::optional<QString> ExportPdf(const QString& path) const;

    // Prepares again and shows the preview window modally; the event loop
    // keeps running meanwhile. False when no template is loaded.
    bool ShowPreview(QWidget* parent = nullptr);

private:
    std::optional<ReportTemplate> Template;
    GetValueHandler GetValue;
    EnterRectHandler EnterRect;
    PreparedReport PreparedPages;
};
