#pragma once

#include "output/report_text_breaks.h"

#include <QString>

#include <vector>

class QFontMetricsF;

// One line of a text cut into lines.
struct TextLine {
    QString Text;               // without the blanks where it was cut
    bool EndsParagraph = false; // a line end of the text, or its end, follows
};

// The text cut into lines no wider than `width`, at places of the kinds up to
// `worst`: each line ends at the farthest place of the best kind that keeps it
// narrow enough, or, where none does, at the nearest place, too wide.
std::vector<TextLine> BreakLines(const QString& text, const std::vector<LineBreakPlace>& places,
                                 LineBreak worst, const QFontMetricsF& metrics, double width);
