#pragma once

#include "output/report_engine.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// The paper, orientation and margins of the report.
QPageLayout ReportPageLayout(const ReportPageSetup& page);

// Draws one page. The painter's origin must be the top-left corner of the
// area inside the margins; `dotsPerMm` converts millimetres to its units.
void PaintReportPage(QPainter& painter, const std::vector<PreparedObject>& page, double dotsPerMm);

// Draws every page on a printer or PDF writer, with the painter already begun
// on it; the device's page layout gives the margins.
void PaintReport(QPainter& painter, QPagedPaintDevice& device, const PreparedReport& report);

// Writes the report as a PDF file, with the report's own page layout unless
// another is given; the reason on failure.
std::optional<QString> WriteReportPdf(const PreparedReport& report, const QString& path,
                                      const std::optional<QPageLayout>& layout = std::nullopt);

// One page as an image of the whole paper, white, at `dotsPerInch`; a null
// image for a page that does not exist.
QImage RenderReportPage(const PreparedReport& report, int page, int dotsPerInch);
