#pragma once

#include "output/report_symbol.h"

#include <QString>
#include <QWidget>

#include <optional>

// Shows its text as a QR Code symbol encoded by zint from the UTF-8 bytes,
// black modules on white, each module a whole number of pixels, centred.
//
// An empty text shows an empty white square: there is nothing to scan. A
// text too long for any QR Code symbol, or whose symbol has more modules than
// the control has pixels, shows a white square crossed in red with the words
// "Too long for QR Code".
//
// Screen readers find it as a picture named "QR Code", described by its text.
class QRCodeWidget : public QWidget {
    Q_OBJECT

public:
    enum class SymbolState { Empty, Symbol, TooLong };

    explicit QRCodeWidget(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return Content; }

    // What the control shows at its present size.
    SymbolState State() const;
    // Pixels per module at the present size; 0 unless a symbol is shown.
    int ModuleSize() const;

    QSize sizeHint() const override { return {156, 156}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintTooLong(QPainter& painter) const;

    QString Content;
    std::optional<BarcodeSymbol> Symbol;
    bool TooLong = false;
};
