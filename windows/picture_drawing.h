#pragma once

#include <QPainter>
#include <QRectF>

// Draws one of the program's pictures (resources/pictures/NAME.svg) into an
// area of a painter, scaled to fill it.
void DrawPicture(QPainter& painter, const char* name, const QRectF& area);
