#include "fillform/arrow_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QTransform>

QIcon arrowIcon(ArrowDirection direction) {
    constexpr int kSize = 16;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(kSize / 2.0, kSize / 2.0);
    static constexpr qreal kTurn[] = {0, -90, 90, 180};
    painter.rotate(kTurn[static_cast<int>(direction)]);
    const QPolygonF head({QPointF(0, -6), QPointF(6, 4), QPointF(-6, 4)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("navy")));
    painter.drawPolygon(head);
    painter.end();
    return QIcon(pixmap);
}
