#include "windows/pictures.h"

#include <QPainter>
#include <QSvgRenderer>

#include <map>

// The pictures are compiled into a static library, whose resources are
// registered by hand: nothing else would keep them in the program.
static void RegisterPictures() {
    Q_INIT_RESOURCE(pictures);
}

QPixmap Picture(const char* name, int width, int height) {
    static const bool registered = (RegisterPictures(), true);
    (void)registered;
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer{QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(name))};
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return pixmap;
}

QIcon ToolbarImage(int index) {
    static const std::map<int, const char*> kNames{
        {0, "manual"}, {1, "automatic"}, {2, "fill_form"}, {4, "save"},
        {10, "print"}, {12, "options"},  {14, "photo"},    {20, "about"},
    };
    const auto name = kNames.find(index);
    return name == kNames.end() ? QIcon() : QIcon(Picture(name->second, 32, 32));
}

QIcon ReadButtonImage() {
    return QIcon(Picture("read_card", 32, 32));
}

QIcon ProgramIcon() {
    return QIcon(Picture("koraven", 64, 64));
}
