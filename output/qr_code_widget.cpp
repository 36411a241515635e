#include "output/qr_code_widget.h"

#include <QPainter>

#include <algorithm>

namespace {

// The white border that a reader needs around the symbol, in modules; it
// shrinks when the control is too small to keep all of it.
constexpr int quietZone = 4;

int pixelsPerModule(int side, int modules) {
    if (modules <= 0) {
        return 0;
    }
    const int withQuietZone = side / (modules + 2 * quietZone);
    return withQuietZone > 0 ? withQuietZone : side / modules;
}

} // namespace

QRCodeWidget::QRCodeWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QRCodeWidget::setText(const QString& text) {
    text_ = text;
    const BarcodeSymbolResult result = encodeSymbol(BarcodeType::QRCode, text.toUtf8());
    symbol_ = result.symbol;
    tooLong_ = !text.isEmpty() && !result.symbol;
    update();
}

QRCodeWidget::SymbolState QRCodeWidget::state() const {
    if (text_.isEmpty()) {
        return SymbolState::Empty;
    }
    return moduleSize() > 0 ? SymbolState::Symbol : SymbolState::TooLong;
}

int QRCodeWidget::moduleSize() const {
    if (!symbol_ || tooLong_) {
        return 0;
    }
    const int side = std::min(width(), height());
    return pixelsPerModule(side, std::max(symbol_->rows, symbol_->columns));
}

void QRCodeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const SymbolState shown = state();
    if (shown == SymbolState::TooLong) {
        paintTooLong(painter);
        return;
    }
    if (shown != SymbolState::Symbol) {
        return;
    }
    const int module = moduleSize();
    const int left = (width() - symbol_->columns * module) / 2;
    const int top = (height() - symbol_->rows * module) / 2;
    for (int row = 0; row < symbol_->rows; ++row) {
        for (int column = 0; column < symbol_->columns; ++column) {
            if (symbol_->isDark(row, column)) {
                painter.fillRect(left + column * module, top + row * module, module, module,
                                 Qt::black);
            }
        }
    }
}

void QRCodeWidget::paintTooLong(QPainter& painter) const {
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
