#include "fillform/arrow_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon ArrowIcon(ArrowDirection direction) {
    constexpr int kSize = 16;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(kSize / 2.0, kSize / 2.0);
    static constexpr qreal kTurn[] = {0, -90, 90, 180};
    painter.rotate(kTurn[static_cast<int>(direction)]);
    painter.translate(-kSize / 2.0, -kSize / 2.0);
    QPainterPath head;
    head.moveTo(8, 2);
    head.lineTo(14, 12);
    head.lineTo(2, 12);
    head.closeSubpath();
    painter.fillPath(head, QColor(0x00, 0x00, 0x80));
    painter.end();
    return QIcon(pixmap);
}
