#pragma once

#include "output/report_engine.h"

#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

class QPaintDevice;

// One line of a text object, ready for QPainter::drawText.
struct FittedLine {
    QString Text;
    QRectF Rect; // the object's width, one line high
    int Flags = 0;
};

// A text object laid out in its box: the font it is drawn in and its lines.
struct FittedText {
    QFont Font;
    std::vector<FittedLine> Lines;
};

// Lays out the text of `prepared` in `box`, in units of `device`, starting
// from `font`. A wrapped text breaks its lines at the best places that keep
// them narrow enough (see LineBreak). A shrinking text takes the largest size,
// in half points, at which its letters lie inside the box: first with lines
// that break between the parts only, then inside answers, then between words,
// each kind of place tried down to half the size before the next is allowed,
// and at last anywhere down to 1 point; its first line keeps the baseline of
// the template's size where it can (docs/report-format.md).
FittedText FitText(const PreparedObject& prepared, const QFont& font, const QRectF& box,
                   const QPaintDevice* device);
