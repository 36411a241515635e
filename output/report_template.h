#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

// A report template as loaded from its text file (see docs/report-format.md).
// All lengths are millimetres; positions are measured from the top-left
// corner of the area inside the page margins.

enum class ReportObjectKind { Text, Line, Box, Picture, Barcode };

enum class BarcodeType { Code128, QRCode };

struct ReportFont {
    QString Family = QStringLiteral("Loma");
    double Size = 12.0; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

struct ReportObject {
    ReportObjectKind Kind = ReportObjectKind::Text;
    QString Name;
    int Line = 0;    // line of the template file that defines the object
    QRectF Rect;     // a line runs from rect.topLeft() to rect.bottomRight()
    QString Content; // text or barcode data as written, with its [variables]

    ReportFont Font;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
    bool Wrap = false;
    bool Shrink = false; // smaller letters until the text fits its box
    QColor Color = Qt::black;

    double PenWidth = 0.3;
    Qt::PenStyle PenStyle = Qt::SolidLine;
    std::optional<QColor> Fill;

    bool KeepAspect = false;
    BarcodeType Barcode = BarcodeType::Code128;
    bool ShowText = false;

    // Set by the program while the report is prepared: a hidden object is
    // not drawn, and a picture object shows the image given, or else the
    // image of this file.
    bool Visible = true;
    QImage Picture;
    QString PictureFile;
};

struct ReportPageSetup {
    QSizeF PaperSize{210.0, 297.0};
    bool Landscape = false;
    QMarginsF Margins{15.0, 15.0, 15.0, 15.0};
};

struct ReportTemplate {
    ReportPageSetup Page;
    std::vector<std::vector<ReportObject>> Pages{1};
};

// Why a template could not be loaded, with the place of the fault.
struct ReportTemplateError {
    QString File;
    int Line = 0; // 0 when the fault is the file as a whole
    QString Message;

    // "rep01.lrf, line 12: unknown keyword "txet"", ready to be shown.
    QString Describe() const;
};

struct ReportTemplateLoad {
    std::optional<ReportTemplate> Report;
    std::optional<ReportTemplateError> Error;

    bool Ok() const { return Report.has_value(); }
};
