/*
 * Draws a text as a QR Code that follows the control's size. SetText encodes the text and keeps
 * the symbol, while State and ModuleSize work out from the present width and height what can be
 * shown, so a resize alone may turn the symbol into the crossed square and back. paintEvent asks
 * them at each repaint and, over a white ground, draws the modules, the crossed square or nothing.
 */
#include "output/qr_code_widget.h"

#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>
#include <mutex>

namespace {

// The white border that a reader needs around the symbol, in modules; it
// shrinks when the control is too small to keep all of it.
constexpr int quietZone = 4;

// The border is given up when it would leave less than one pixel per module. For 21 modules, a
// side of 156 gives 156 / 29 = 5, a side of 25 falls back to 25 / 21 = 1, and a side of 20 gives
// 0: the symbol does not fit.
int PixelsPerModule(int side, int modules) {
    if (modules <= 0) {
        return 0;
    }
    const int withQuietZone = side / (modules + 2 * quietZone);
    return withQuietZone > 0 ? withQuietZone : side / modules;
}

// Screen readers meet the control as a picture, where Qt would make it an
// empty pane.
QAccessibleInterface* PictureFor(const QString& className, QObject* object) {
    return className == QLatin1String("QRCodeWidget")
               ? new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic)
               : nullptr;
}

} // namespace

QRCodeWidget::QRCodeWidget(QWidget* parent) : QWidget(parent) {
    static std::once_flag installed;
    // Accessibility factories serve the whole process, so one is installed however many controls
    // are made.
    std::call_once(installed, [] { QAccessible::installFactory(PictureFor); });
    // Qt then skips erasing the background, so paintEvent must cover the whole control itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("QR Code"));
}

void QRCodeWidget::SetText(const QString& text) {
    Content = text;
    setAccessibleDescription(text);
    const BarcodeSymbolResult result = EncodeSymbol(BarcodeType::QRCode, text.toUtf8());
    Symbol = result.Value;
    TooLong = !text.isEmpty() && !result.Value;
    update();
}

QRCodeWidget::SymbolState QRCodeWidget::State() const {
    // Tested first, so that an empty text is not reported as too long.
    if (Content.isEmpty()) {
        return SymbolState::Empty;
    }
    return ModuleSize() > 0 ? SymbolState::Symbol : SymbolState::TooLong;
}

int QRCodeWidget::ModuleSize() const {
    if (!Symbol || TooLong) {
        return 0;
    }
    const int side = std::min(width(), height());
    return PixelsPerModule(side, std::max(Symbol->Rows, Symbol->Columns));
}

void QRCodeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const SymbolState shown = State();
    if (shown == SymbolState::TooLong) {
        PaintTooLong(painter);
        return;
    }
    if (shown != SymbolState::Symbol) {
        return;
    }
    const int module = ModuleSize();
    // Pixels left over are split between both sides: 21 modules of 5 in a width of 156 start at
    // (156 - 105) / 2 = 25.
    const int left = (width() - Symbol->Columns * module) / 2;
    const int top = (height() - Symbol->Rows * module) / 2;
    for (int row = 0; row < Symbol->Rows; ++row) {
        for (int column = 0; column < Symbol->Columns; ++column) {
            if (Symbol->IsDark(row, column)) {
                painter.fillRect(left + column * module, top + row * module, module, module,
                                 Qt::black);
            }
        }
    }
}

void QRCodeWidget::PaintTooLong(QPainter& painter) const {
    const QRect box = rect().adjusted(1, 1, -2, -2);
    painter.setPen(QPen(Qt::red, 2));
    painter.drawRect(box);
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
    QFont font = painter.font();
    font.setPixelSize(std::max(8, height() / 12));
    font.setBold(true);
    painter.setFont(font);
    const int lineHeight = painter.fontMetrics().height();
    const QRect label(box.left() + box.width() / 8, box.center().y() - lineHeight - 2,
                      box.width() - box.width() / 4, 2 * lineHeight + 4);
    painter.fillRect(label, Qt::white);
    painter.drawText(label, Qt::AlignCenter, QStringLiteral("Too long for\nQR Code"));
}
