#include "app/dialog_pictures.h"

#include <QPainter>
#include <QSvgRenderer>

// The pictures are compiled into a static library, whose resources are
// registered by hand: nothing else would keep them in the program.
static void RegisterPictures() {
    Q_INIT_RESOURCE(pictures);
}

namespace {

// One of the program's pictures (resources/pictures), drawn at that size.
QPixmap Render(const char* name, int width, int height) {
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

} // namespace

QPixmap SplashBackground() {
    return Render("splash_background", 592, 242);
}

QPixmap SplashEmblem() {
    return Render("card", 120, 63);
}

QPixmap AboutBackground(int width, int height) {
    return Render("about_background", width, height);
}

QPixmap SupportPicture() {
    return Render("heart", 40, 40);
}

QPixmap ContactPicture() {
    return Render("letter", 40, 40);
}

QIcon OptionsIcon() {
    return QIcon(Render("gear", 32, 32));
}

QIcon AboutIcon() {
    return QIcon(Render("info", 32, 32));
}
