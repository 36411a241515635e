#include "windows/pictures.h"

#include "windows/picture_drawing.h"

#include <QGuiApplication>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <map>

// The pictures are compiled into a static library, whose resources are
// registered by hand: nothing else would keep them in the program.
static void RegisterPictures() {
    Q_INIT_RESOURCE(pictures);
}

namespace {

QPixmap PictureAt(const char* name, int width, int height, qreal ratio) {
    static const bool registered = (RegisterPictures(), true);
    (void)registered;
    QPixmap pixmap(qCeil(width * ratio), qCeil(height * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawPicture(painter, name, QRectF(0, 0, width, height));
    return pixmap;
}

} // namespace

QIcon IconOf(const char* name, int size) {
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(PictureAt(name, size, size, ratio));
    }
    return icon;
}

QPixmap Picture(const char* name, int width, int height) {
    const qreal ratio = qGuiApp != nullptr ? std::max(qGuiApp->devicePixelRatio(), 1.0) : 1.0;
    return PictureAt(name, width, height, ratio);
}

QIcon ToolbarImage(int index) {
    static const std::map<int, const char*> kNames{
        {0, "manual"}, {1, "automatic"}, {2, "fill_form"}, {4, "save"},
        {10, "print"}, {12, "options"},  {14, "photo"},    {20, "about"},
    };
    const auto name = kNames.find(index);
    return name == kNames.end() ? QIcon() : IconOf(name->second, 32);
}

QIcon ReadButtonImage() {
    return IconOf("read_card", 32);
}

QIcon ProgramIcon() {
    return IconOf("koraven", 64);
}
