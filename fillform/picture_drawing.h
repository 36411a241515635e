#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>

// Draws one of the program's pictures, an SVG file of resources/pictures
// compiled in as a resource (`picture` is its resource path without the
// extension, ":/pictures/card"), scaled into `target`. CMake builds one of
// two twins: svg_picture_drawing.cpp renders the SVG with Qt Svg; where the
// program's Qt has no Svg module, prerendered_picture_drawing.cpp draws the
// PNG that the build rendered from it at four times its size
// (cmake/prerendered_pictures.cmake).
void DrawPicture(QPainter& painter, const QString& picture, const QRectF& target);
