#include "fillform/picture_drawing.h"

#include <QSvgRenderer>

void DrawPicture(QPainter& painter, const QString& picture, const QRectF& target) {
    QSvgRenderer(picture + QStringLiteral(".svg")).render(&painter, target);
}
