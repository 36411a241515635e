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
using TEnterRect = std::function<void(TReportObject& object)>;

// One object ready to draw.
struct TPreparedObject {
    TReportObject object;          // as the program left it in TEnterRect
    QString text;                  // text and barcode data, variables filled
    QImage picture;                // a picture object's image, null if none
    std::optional<TSymbol> symbol; // a barcode's modules, none if not encodable
};

struct TPreparedReport {
    TReportPageSetup page;
    std::vector<std::vector<TPreparedObject>> pages;
};

// Fills every object of the template, page by page in file order: first
// announces it through `enterRect`, then asks `getValue` for its variables.
TPreparedReport prepareReport(const TReportTemplate& report, const TGetValue& getValue,
                              const TEnterRect& enterRect);

// The report component of a window: load a template, prepare it with the
// program's callbacks, then preview, print or save it.
class TReport {
public:
    // On failure the previous template is dropped and the error returned.
    std::optional<TTemplateError> loadFromFile(const QString& path);
    void setTemplate(TReportTemplate report);
    bool isLoaded() const { return template_.has_value(); }

    void setGetValue(TGetValue getValue) { getValue_ = std::move(getValue); }
    void setEnterRect(TEnterRect enterRect) { enterRect_ = std::move(enterRect); }

    // False when no template is loaded.
    bool prepare();
    const TPreparedReport& prepared() const { return prepared_; }

    // Writes the prepared report as a PDF file; the reason on failure.
    std::optional<QString> exportPdf(const QString& path) const;

    // Prepares again and shows the preview window modally; the event loop
    // keeps running meanwhile. False when no template is loaded.
    bool showPreview(QWidget* parent = nullptr);

private:
    std::optional<TReportTemplate> template_;
    TGetValue getValue_;
    TEnterRect enterRect_;
    TPreparedReport prepared_;
};
