/*
 * Draws prepared pages on a printer, into a PDF file or onto an image, all through the same
 * PaintReportPage. Positions and sizes stay in millimetres until PaintObject multiplies them by
 * dotsPerMm, and from there the painting functions work in device units. PaintReport relies on the
 * device to place the origin inside the margins, whereas RenderReportPage has to move it there
 * itself. Fonts are the exception to this scaling: their sizes are in points, so the device's own
 * resolution decides how large letters come out.
 */
#include "output/report_painter.h"

#include "output/report_text_fit.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr double mmPerInch = 25.4;
constexpr int pdfDotsPerInch = 1200;

QRectF ToDevice(const QRectF& mm, double dotsPerMm) {
    return {mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm,
            mm.height() * dotsPerMm};
}

QFont FontOf(const ReportFont& style) {
    QFont font(style.Family);
    font.setPointSizeF(style.Size);
    font.setBold(style.Bold);
    font.setItalic(style.Italic);
    font.setUnderline(style.Underline);
    return font;
}

// A width of zero must become no pen at all, because Qt draws a pen of width 0 as a one-pixel
// line. Otherwise the width scales with the device: 0.3 mm at 1200 dots per inch is about 14 dots.
// Flat caps keep a line from running past its end points.
QPen PenOf(const ReportObject& object, double dotsPerMm) {
    if (object.PenWidth <= 0.0) {
        return Qt::NoPen;
    }
    QPen pen(object.Color, object.PenWidth * dotsPerMm, object.PenStyle, Qt::FlatCap,
             Qt::MiterJoin);
    return pen;
}

void PaintText(QPainter& painter, const PreparedObject& prepared, const QRectF& box) {
    const FittedText fitted =
        FitText(prepared, FontOf(prepared.Object.Font), box, painter.device());
    // The line rectangles belong to the font that the fit returned, so that font is used and not
    // the template's.
    painter.setFont(fitted.Font);
    painter.setPen(prepared.Object.Color);
    for (const FittedLine& line : fitted.Lines) {
        painter.drawText(line.Rect, line.Flags, line.Text);
    }
}

// The largest rectangle with the picture's proportions that fits the box, centred in it. A picture
// of 400 by 200 in a box of 100 by 100 becomes 100 by 50, with 25 free above and below.
QRectF Fitted(const QSizeF& size, const QRectF& box) {
    QSizeF scaled = size;
    scaled.scale(box.size(), Qt::KeepAspectRatio);
    QRectF result(QPointF(), scaled);
    result.moveCenter(box.center());
    return result;
}

void PaintPicture(QPainter& painter, const PreparedObject& prepared, const QRectF& box) {
    if (prepared.Picture.isNull()) {
        return;
    }
    const QRectF target =
        prepared.Object.KeepAspect ? Fitted(QSizeF(prepared.Picture.size()), box) : box;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, prepared.Picture);
}

// Each run of dark modules in a row becomes one rectangle, so no seams show.
void PaintModules(QPainter& painter, const BarcodeSymbol& symbol, const QRectF& area,
                  const QColor& color) {
    const double moduleWidth = area.width() / symbol.Columns;
    const double moduleHeight = area.height() / symbol.Rows;
    for (int row = 0; row < symbol.Rows; ++row) {
        // The body moves the column on, by one for a light module or past a whole dark run. A row
        // of dark, dark, light, dark gives two rectangles: one from column 0, two modules wide,
        // and one from column 3, one module wide.
        for (int column = 0; column < symbol.Columns;) {
            if (!symbol.IsDark(row, column)) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < symbol.Columns && symbol.IsDark(row, column)) {
                ++column;
            }
            painter.fillRect(QRectF(area.x() + start * moduleWidth, area.y() + row * moduleHeight,
                                    (column - start) * moduleWidth, moduleHeight),
                             color);
        }
    }
}

void PaintBarcode(QPainter& painter, const PreparedObject& prepared, const QRectF& box) {
    if (!prepared.Symbol) {
        return;
    }
    const ReportObject& object = prepared.Object;
    const BarcodeSymbol& symbol = *prepared.Symbol;
    QRectF area = box;
    // A symbol of several rows needs square modules, so the tighter direction sets their size: 21
    // by 21 modules in a box of 420 by 210 get a side of 10 and are centred. Its text is not
    // printed. A linear barcode is stretched over the box instead.
    if (symbol.Rows > 1) {
        const double side = std::min(box.width() / symbol.Columns, box.height() / symbol.Rows);
        area = QRectF(0, 0, side * symbol.Columns, side * symbol.Rows);
        area.moveCenter(box.center());
    } else if (object.ShowText) {
        painter.setFont(FontOf(object.Font));
        const double textHeight = QFontMetricsF(painter.font(), painter.device()).height();
        // The bars give up a strip at the bottom, as high as one line of text on this device.
        area.setBottom(box.bottom() - textHeight);
        painter.setPen(object.Color);
        painter.drawText(QRectF(box.left(), area.bottom(), box.width(), textHeight),
                         Qt::AlignHCenter | Qt::AlignTop, prepared.Text);
    }
    PaintModules(painter, symbol, area, object.Color);
}

void PaintObject(QPainter& painter, const PreparedObject& prepared, double dotsPerMm) {
    const ReportObject& object = prepared.Object;
    const QRectF box = ToDevice(object.Rect, dotsPerMm);
    // Pen, brush, font and render hints set for one object must not carry over to the next.
    painter.save();
    switch (object.Kind) {
    case ReportObjectKind::Text:
        PaintText(painter, prepared, box);
        break;
    case ReportObjectKind::Line:
        painter.setPen(PenOf(object, dotsPerMm));
        painter.drawLine(box.topLeft(), box.bottomRight());
        break;
    case ReportObjectKind::Box:
        painter.setPen(PenOf(object, dotsPerMm));
        // Without a fill, whatever was drawn earlier under the box stays visible.
        painter.setBrush(object.Fill ? QBrush(*object.Fill) : QBrush(Qt::NoBrush));
        painter.drawRect(box);
        break;
    case ReportObjectKind::Picture:
        PaintPicture(painter, prepared, box);
        break;
    case ReportObjectKind::Barcode:
        PaintBarcode(painter, prepared, box);
        break;
    }
    painter.restore();
}

} // namespace

QPageLayout ReportPageLayout(const ReportPageSetup& page) {
    // Fuzzy matching lets a size close to a standard one count as that standard size; 210 by 297
    // is A4.
    const QPageSize size(page.PaperSize, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, page.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       page.Margins, QPageLayout::Millimeter);
}

void PaintReportPage(QPainter& painter, const std::vector<PreparedObject>& page, double dotsPerMm) {
    // Objects are drawn in template order, so a later one covers an earlier one where they
    // overlap.
    for (const PreparedObject& prepared : page) {
        if (prepared.Object.Visible) {
            PaintObject(painter, prepared, dotsPerMm);
        }
    }
}

void PaintReport(QPainter& painter, QPagedPaintDevice& device, const PreparedReport& report) {
    const double dotsPerMm = device.logicalDpiX() / mmPerInch;
    for (std::size_t i = 0; i < report.Pages.size(); ++i) {
        // Beginning the painter has already opened the first page, so a new one is needed just
        // between pages.
        if (i > 0) {
            device.newPage();
        }
        PaintReportPage(painter, report.Pages[i], dotsPerMm);
    }
}

std::optional<QString> WriteReportPdf(const PreparedReport& report, const QString& path,
                                      const std::optional<QPageLayout>& layout) {
    QPdfWriter writer(path);
    // Resolution and layout are set before the painter begins, so that they hold from the first
    // page on.
    writer.setResolution(pdfDotsPerInch);
    writer.setCreator(QStringLiteral("KORAVEN"));
    writer.setPageLayout(layout.value_or(ReportPageLayout(report.Page)));
    // Declared after the writer so that it is destroyed first, since a painter must not outlive
    // its device.
    QPainter painter;
    if (!painter.begin(&writer)) {
        return QStringLiteral("%1 cannot be written").arg(path);
    }
    PaintReport(painter, writer, report);
    // Ended by hand because the destructor would give no result to test.
    if (!painter.end()) {
        return QStringLiteral("%1 cannot be written").arg(path);
    }
    return std::nullopt;
}

QImage RenderReportPage(const PreparedReport& report, int page, int dotsPerInch) {
    // Pages count from 0. The negative test comes before the cast, which would turn -1 into a huge
    // index.
    if (page < 0 || static_cast<std::size_t>(page) >= report.Pages.size() || dotsPerInch <= 0) {
        return {};
    }
    const QPageLayout layout = ReportPageLayout(report.Page);
    const double dotsPerMm = dotsPerInch / mmPerInch;
    // The whole paper, margins included: A4 at 96 dots per inch is 793.7 by 1122.5, rounded to 794
    // by 1123 pixels.
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size() * dotsPerMm;
    QImage image(paper.toSize(), QImage::Format_RGB32);
    // Gives the image the resolution that point sizes are converted with, so letters keep their
    // proportion to the millimetre boxes.
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000.0));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000.0));
    // A new QImage holds uninitialised pixels.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inside = layout.paintRect(QPageLayout::Millimeter);
    // Moves the origin to the corner inside the margins, as PaintReportPage expects; a margin of
    // 15 mm at 96 dots per inch is about 57 pixels.
    painter.translate(inside.topLeft() * dotsPerMm);
    PaintReportPage(painter, report.Pages[static_cast<std::size_t>(page)], dotsPerMm);
    return image;
}
