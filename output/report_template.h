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
    QString family = QStringLiteral("Loma");
    double size = 12.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct ReportObject {
    ReportObjectKind kind = ReportObjectKind::Text;
    QString name;
    int line = 0;    // line of the template file that defines the object
    QRectF rect;     // a line runs from rect.topLeft() to rect.bottomRight()
    QString content; // text or barcode data as written, with its [variables]

    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
    QColor color = Qt::black;

    double penWidth = 0.3;
    Qt::PenStyle penStyle = Qt::SolidLine;
    std::optional<QColor> fill;

    bool keepAspect = false;
    BarcodeType barcodeType = BarcodeType::Code128;
    bool showText = false;

    // Set by the program while the report is prepared: a hidden object is
    // not drawn, and a picture object shows the image given, or else the
    // image of this file.
    bool visible = true;
    QImage picture;
    QString pictureFile;
};

struct ReportPageSetup {
    QSizeF paperSize{210.0, 297.0};
    bool landscape = false;
    QMarginsF margins{15.0, 15.0, 15.0, 15.0};
};

struct ReportTemplate {
    ReportPageSetup page;
    std::vector<std::vector<ReportObject>> pages{1};
};

// Why a template could not be loaded, with the place of the fault.
struct ReportTemplateError {
    QString file;
    int line = 0; // 0 when the fault is the file as a whole
    QString message;

    // "rep01.lrf, line 12: unknown keyword "txet"", ready to be shown.
    QString describe() const;
};

struct ReportTemplateLoad {
    std::optional<ReportTemplate> report;
    std::optional<ReportTemplateError> error;

    bool ok() const { return report.has_value(); }
};
