#include "windows/picture_drawing.h"

#include <QImage>

// The pictures as rendered from their SVG files at build time, at four times
// their designed size, so that scaling them down keeps them sharp on screens
// up to 400 %.
void DrawPicture(QPainter& painter, const char* name, const QRectF& area) {
    const QImage picture(QStringLiteral(":/pictures/%1.png").arg(QLatin1String(name)));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, picture);
}
