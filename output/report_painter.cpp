#include "output/report_painter.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr double mmPerInch = 25.4;
constexpr int pdfDotsPerInch = 1200;

QRectF toDevice(const QRectF& mm, double dotsPerMm) {
    return {mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm,
            mm.height() * dotsPerMm};
}

QFont fontOf(const ReportFont& style) {
    QFont font(style.family);
    font.setPointSizeF(style.size);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    return font;
}

QPen penOf(const ReportObject& object, double dotsPerMm) {
    if (object.penWidth <= 0.0) {
        return Qt::NoPen;
    }
    QPen pen(object.color, object.penWidth * dotsPerMm, object.penStyle, Qt::FlatCap,
             Qt::MiterJoin);
    return pen;
}

void paintText(QPainter& painter, const PreparedObject& prepared, const QRectF& box) {
    const ReportObject& object = prepared.object;
    painter.setFont(fontOf(object.font));
    painter.setPen(object.color);
    // Text that does not fit runs past its box rather than losing any of the data.
    const int flags = static_cast<int>(object.alignment) | Qt::TextDontClip |
                      (object.wrap ? Qt::TextWordWrap : 0);
    painter.drawText(box, flags, prepared.text);
}

QRectF fitted(const QSizeF& size, const QRectF& box) {
    QSizeF scaled = size;
    scaled.scale(box.size(), Qt::KeepAspectRatio);
    QRectF result(QPointF(), scaled);
    result.moveCenter(box.center());
    return result;
}

void paintPicture(QPainter& painter, const PreparedObject& prepared, const QRectF& box) {
    if (prepared.picture.isNull()) {
        return;
    }
    const QRectF target =
        prepared.object.keepAspect ? fitted(QSizeF(prepared.picture.size()), box) : box;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, prepared.picture);
}

// Each run of dark modules in a row becomes one rectangle, so no seams show.
void paintModules(QPainter& painter, const BarcodeSymbol& symbol, const QRectF& area,
                  const QColor& color) {
    const double moduleWidth = area.width() / symbol.columns;
    const double moduleHeight = area.height() / symbol.rows;
    for (int row = 0; row < symbol.rows; ++row) {
        for (int column = 0; column < symbol.columns;) {
            if (!symbol.isDark(row, column)) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < symbol.columns && symbol.isDark(row, column)) {
                ++column;
            }
            painter.fillRect(QRectF(area.x() + start * moduleWidth, area.y() + row * moduleHeight,
                                    (column - start) * moduleWidth, moduleHeight),
                             color);
        }
    }
}

void paintBarcode(QPainter& painter, const PreparedObject& prepared, const QRectF& box) {
    if (!prepared.symbol) {
        return;
    }
    const ReportObject& object = prepared.object;
    const BarcodeSymbol& symbol = *prepared.symbol;
    QRectF area = box;
    if (symbol.rows > 1) {
        const double side = std::min(box.width() / symbol.columns, box.height() / symbol.rows);
        area = QRectF(0, 0, side * symbol.columns, side * symbol.rows);
        area.moveCenter(box.center());
    } else if (object.showText) {
        painter.setFont(fontOf(object.font));
        const double textHeight = QFontMetricsF(painter.font(), painter.device()).height();
        area.setBottom(box.bottom() - textHeight);
        painter.setPen(object.color);
        painter.drawText(QRectF(box.left(), area.bottom(), box.width(), textHeight),
                         Qt::AlignHCenter | Qt::AlignTop, prepared.text);
    }
    paintModules(painter, symbol, area, object.color);
}

void paintObject(QPainter& painter, const PreparedObject& prepared, double dotsPerMm) {
    const ReportObject& object = prepared.object;
    const QRectF box = toDevice(object.rect, dotsPerMm);
    painter.save();
    switch (object.kind) {
    case ReportObjectKind::Text:
        paintText(painter, prepared, box);
        break;
    case ReportObjectKind::Line:
        painter.setPen(penOf(object, dotsPerMm));
        painter.drawLine(box.topLeft(), box.bottomRight());
        break;
    case ReportObjectKind::Box:
        painter.setPen(penOf(object, dotsPerMm));
        painter.setBrush(object.fill ? QBrush(*object.fill) : QBrush(Qt::NoBrush));
        painter.drawRect(box);
        break;
    case ReportObjectKind::Picture:
        paintPicture(painter, prepared, box);
        break;
    case ReportObjectKind::Barcode:
        paintBarcode(painter, prepared, box);
        break;
    }
    painter.restore();
}

} // namespace

QPageLayout reportPageLayout(const ReportPageSetup& page) {
    const QPageSize size(page.paperSize, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       page.margins, QPageLayout::Millimeter);
}

void paintReportPage(QPainter& painter, const std::vector<PreparedObject>& page, double dotsPerMm) {
    for (const PreparedObject& prepared : page) {
        if (prepared.object.visible) {
            paintObject(painter, prepared, dotsPerMm);
        }
    }
}

void paintReport(QPainter& painter, QPagedPaintDevice& device, const PreparedReport& report) {
    const double dotsPerMm = device.logicalDpiX() / mmPerInch;
    for (std::size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            device.newPage();
        }
        paintReportPage(painter, report.pages[i], dotsPerMm);
    }
}

std::optional<QString> writeReportPdf(const PreparedReport& report, const QString& path,
                                      const std::optional<QPageLayout>& layout) {
    QPdfWriter writer(path);
    writer.setResolution(pdfDotsPerInch);
    writer.setCreator(QStringLiteral("KORAVEN"));
    writer.setPageLayout(layout.value_or(reportPageLayout(report.page)));
    QPainter painter;
    if (!painter.begin(&writer)) {
        return QStringLiteral("%1 cannot be written").arg(path);
    }
    paintReport(painter, writer, report);
    if (!painter.end()) {
        return QStringLiteral("%1 cannot be written").arg(path);
    }
    return std::nullopt;
}

QImage renderReportPage(const PreparedReport& report, int page, int dotsPerInch) {
    if (page < 0 || static_cast<std::size_t>(page) >= report.pages.size() || dotsPerInch <= 0) {
        return {};
    }
    const QPageLayout layout = reportPageLayout(report.page);
    const double dotsPerMm = dotsPerInch / mmPerInch;
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size() * dotsPerMm;
    QImage image(paper.toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000.0));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000.0));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inside = layout.paintRect(QPageLayout::Millimeter);
    painter.translate(inside.topLeft() * dotsPerMm);
    paintReportPage(painter, report.pages[static_cast<std::size_t>(page)], dotsPerMm);
    return image;
}
