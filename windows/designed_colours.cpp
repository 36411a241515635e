#include "windows/designed_colours.h"

#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <memory>

void KeepDesignedColours(QWidget& widget) {
    static const QPalette light = [] {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        return fusion ? fusion->standardPalette() : QPalette(Qt::lightGray);
    }();
    widget.setPalette(light);
    widget.setAutoFillBackground(true);
    // A child with a style sheet of its own takes the application's colours
    // for what its sheet leaves open, not its parent's.
    for (QWidget* child : widget.findChildren<QWidget*>()) {
        if (!child->styleSheet().isEmpty()) {
            child->setPalette(light);
        }
    }
}
