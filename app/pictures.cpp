/*
 * Paints the program's icons in code. The three public functions share one path: make a
 * transparent square with Canvas, open an antialiased painter on it, run the drawing helpers and
 * wrap the pixmap in a QIcon. Most helpers use fixed coordinates on the 32-pixel canvas; DrawCard
 * and DrawLetter take a rectangle, so they also serve the 64-pixel program icon. Helpers leave the
 * painter's pen and brush changed, so each shape that follows must set what it needs.
 */
#include "app/pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSize = 32;

// A new QPixmap holds undefined pixels, so the fill is what makes the area around the shapes
// see-through.
QPixmap Canvas(int size = kSize) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The details are fractions of r, so the card scales with it. For QRectF(3, 8, 26, 18) the lines
// run from x = 3 + 11.7 = 14.7 to 29 - 2.6 = 26.4, the first at y = 8 + 6.3 = 14.3.
void DrawCard(QPainter& p, const QRectF& r, const QColor& colour) {
    p.setPen(QPen(QColor(20, 40, 90), 1.5));
    p.setBrush(colour);
    p.drawRoundedRect(r, 3, 3);
    p.setBrush(QColor(230, 190, 60));
    p.drawRect(QRectF(r.left() + r.width() * 0.12, r.top() + r.height() * 0.3, r.width() * 0.2,
                      r.height() * 0.28));
    p.setPen(QPen(QColor(20, 40, 90), 1.5));
    for (double y : {0.35, 0.55, 0.75}) {
        p.drawLine(QPointF(r.left() + r.width() * 0.45, r.top() + r.height() * y),
                   QPointF(r.right() - r.width() * 0.1, r.top() + r.height() * y));
    }
}

void DrawManual(QPainter& p) {
    DrawCard(p, QRectF(3, 8, 26, 18), QColor(200, 220, 250));
    p.setPen(QPen(QColor(160, 30, 30), 3));
    p.drawLine(QPointF(22, 30), QPointF(29, 23));
}

void DrawAutomatic(QPainter& p) {
    DrawCard(p, QRectF(3, 8, 26, 18), QColor(200, 250, 210));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 130, 40));
    QPainterPath play;
    play.moveTo(18, 18);
    play.lineTo(31, 25);
    play.lineTo(18, 32);
    play.closeSubpath();
    p.drawPath(play);
}

void DrawFillForm(QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5, 3, 20, 26));
    for (double y : {9.0, 14.0, 19.0}) {
        p.drawLine(QPointF(8, y), QPointF(22, y));
    }
    p.setPen(QPen(QColor(200, 120, 20), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 28), QPointF(29, 15));
}

void DrawSave(QPainter& p) {
    p.setPen(QPen(QColor(20, 40, 90), 1.5));
    p.setBrush(QColor(60, 100, 180));
    p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 4, 14, 9));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(8, 18, 16, 10));
}

void DrawPrint(QPainter& p) {
    p.setPen(QPen(QColor(50, 50, 50), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10));
    p.setBrush(QColor(120, 120, 130));
    // Painted over the lower edge of the first sheet; the second sheet then goes over this body,
    // so the order makes the paper pass through.
    p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 20, 14, 9));
}

void DrawOptions(QPainter& p) {
    p.setPen(QPen(QColor(70, 70, 80), 4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        // Save and restore undo the shift and turn of each pass. Without them the next translate
        // would start from the previous, already rotated position.
        p.save();
        p.translate(16, 16);
        p.rotate(45.0 * i);
        p.drawLine(QPointF(0, 9), QPointF(0, 13));
        p.restore();
    }
    p.setPen(QPen(QColor(70, 70, 80), 1.5));
    p.setBrush(QColor(150, 150, 160));
    // Covers the inner ends of the eight strokes, which start at radius 9, so it must come after
    // them.
    p.drawEllipse(QPointF(16, 16), 9, 9);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
}

void DrawPhoto(QPainter& p) {
    p.setPen(QPen(QColor(20, 40, 90), 1.5));
    p.setBrush(QColor(230, 230, 240));
    p.drawRect(QRectF(6, 3, 20, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 90, 150));
    p.drawEllipse(QPointF(16, 12), 5, 5.5);
    // Angles count in sixteenths of a degree from three o'clock, counterclockwise, so this is the
    // upper half of the circle: y from 19 to its centre at 27.
    p.drawChord(QRectF(8, 19, 16, 16), 0, 180 * 16);
}

void DrawLetter(QPainter& p, const QRectF& r, const QString& letter, const char* family,
                int pixels) {
    p.setPen(Qt::white);
    QFont font(family);
    // A size in pixels, not points, keeps the letter in proportion to the canvas whatever the
    // screen's resolution.
    font.setPixelSize(pixels);
    font.setBold(true);
    p.setFont(font);
    p.drawText(r, Qt::AlignCenter, letter);
}

void DrawAbout(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 170));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    DrawLetter(p, QRectF(3, 3, 26, 26), QStringLiteral("i"), "DejaVu Serif", 20);
}

} // namespace

QIcon ToolbarImage(int index) {
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 0:
        DrawManual(p);
        break;
    case 1:
        DrawAutomatic(p);
        break;
    case 2:
        DrawFillForm(p);
        break;
    case 4:
        DrawSave(p);
        break;
    case 10:
        DrawPrint(p);
        break;
    case 12:
        DrawOptions(p);
        break;
    case 14:
        DrawPhoto(p);
        break;
    case 20:
        DrawAbout(p);
        break;
    // An index without a picture gives a fully transparent icon of the normal size.
    default:
        break;
    }
    return QIcon(pixmap);
}

QIcon ReadButtonImage() {
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    DrawCard(p, QRectF(2, 7, 28, 19), QColor(250, 235, 200));
    return QIcon(pixmap);
}

QIcon ProgramIcon() {
    QPixmap pixmap = Canvas(64);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    DrawCard(p, QRectF(4, 14, 56, 38), QColor(120, 30, 30));
    DrawLetter(p, QRectF(28, 14, 30, 38), QStringLiteral("K"), "DejaVu Sans", 22);
    return QIcon(pixmap);
}
