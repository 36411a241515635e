#include "windows/picture_drawing.h"

#include <QSvgRenderer>

void DrawPicture(QPainter& painter, const char* name, const QRectF& area) {
    QSvgRenderer renderer{QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(name))};
    renderer.render(&painter, area);
}
