#include "fillform/picture_drawing.h"

#include <QImage>

void DrawPicture(QPainter& painter, const QString& picture, const QRectF& target) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, QImage(picture + QStringLiteral(".png")));
    painter.restore();
}
