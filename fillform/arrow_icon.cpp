#include "fillform/arrow_icon.h"

#include "fillform/picture_drawing.h"

#include <QPainter>
#include <QPixmap>

// The designer's pictures are compiled into a static library, whose
// resources are registered by hand.
static void RegisterDesignerPictures() {
    Q_INIT_RESOURCE(designer_pictures);
}

QIcon ArrowIcon(ArrowDirection direction) {
    static const bool registered = (RegisterDesignerPictures(), true);
    (void)registered;
    constexpr int kSize = 16;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(kSize / 2.0, kSize / 2.0);
    static constexpr qreal kTurn[] = {0, -90, 90, 180};
    painter.rotate(kTurn[static_cast<int>(direction)]);
    painter.translate(-kSize / 2.0, -kSize / 2.0);
    DrawPicture(painter, QStringLiteral(":/designer/arrow"), QRectF(0, 0, kSize, kSize));
    painter.end();
    return QIcon(pixmap);
}
