#include "output/report_text_fit.h"

#include "output/report_text_lines.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double kStep = 0.5;     // points
constexpr double kSmallest = 1.0; // points

using Places = std::vector<LineBreakPlace>;

// How far a block of smaller letters moves down so that its first baseline
// stays where the template's size puts it, or up to keep its last one when it
// sits at the bottom; a centred block stays centred.
double BaselineKeepingShift(Qt::Alignment alignment, const QFontMetricsF& metrics,
                            const QFontMetricsF& templateSize) {
    if (alignment & Qt::AlignBottom) {
        return metrics.descent() - templateSize.descent();
    }
    if (alignment & Qt::AlignVCenter) {
        return 0.0;
    }
    return templateSize.ascent() - metrics.ascent();
}

// The lines placed one under the other in the box, the block aligned as the
// object asks and moved down by `shift`.
std::vector<FittedLine> PlaceLines(const std::vector<TextLine>& lines, Qt::Alignment alignment,
                                   const QFontMetricsF& metrics, const QRectF& box, double shift) {
    const double blockHeight =
        static_cast<double>(lines.size() - 1) * metrics.lineSpacing() + metrics.height();
    double top = box.top();
    if (alignment & Qt::AlignBottom) {
        top = box.bottom() - blockHeight;
    } else if (alignment & Qt::AlignVCenter) {
        top = box.top() + (box.height() - blockHeight) / 2;
    }
    top += shift;
    const int horizontal = static_cast<int>(alignment & Qt::AlignHorizontal_Mask);
    std::vector<FittedLine> placed;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Qt justifies no last line of a paragraph unless forced to. A line that
        // does not fit runs past the box rather than losing any of the data.
        const bool justified = (alignment & Qt::AlignJustify) && !lines[i].EndsParagraph;
        placed.push_back({lines[i].Text,
                          QRectF(box.left(), top + static_cast<double>(i) * metrics.lineSpacing(),
                                 box.width(), metrics.height()),
                          horizontal | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine |
                              (justified ? Qt::TextJustificationForced : 0)});
    }
    return placed;
}

// How far the letters of a line reach up and down from the top of the line,
// taken from the glyphs that Qt shapes for it: QFontMetricsF's tight bounds
// leave out Thai vowels and tone marks.
std::pair<double, double> LetterExtent(const QString& text, const QFont& font,
                                       const QPaintDevice* device) {
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QRectF letters;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont glyphs = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            letters |= glyphs.boundingRect(indexes[i]).translated(positions[i]);
        }
    }
    return {letters.top(), letters.bottom()};
}

// Whether a placed line keeps inside the box: across by its advance, up and
// down by its letters, for Thai fonts keep much room above and below them.
bool LineInside(const FittedLine& line, const QFont& font, const QPaintDevice* device,
                const QRectF& box) {
    if (QFontMetricsF(font, device).horizontalAdvance(line.Text) > box.width()) {
        return false;
    }
    const auto [top, bottom] = LetterExtent(line.Text, font, device);
    return top >= bottom ||
           (line.Rect.top() + top >= box.top() && line.Rect.top() + bottom <= box.bottom());
}

bool LinesInside(const FittedText& fitted, const QPaintDevice* device, const QRectF& box) {
    return std::all_of(fitted.Lines.begin(), fitted.Lines.end(), [&](const FittedLine& line) {
        return LineInside(line, fitted.Font, device, box);
    });
}

FittedText LayOut(const PreparedObject& prepared, const Places& places, LineBreak worst,
                  const QFont& font, const QRectF& box, const QPaintDevice* device,
                  double shift = 0.0) {
    const QFontMetricsF metrics(font, device);
    return {font, PlaceLines(BreakLines(prepared.Text, places, worst, metrics, box.width()),
                             prepared.Object.Alignment, metrics, box, shift)};
}

QFont Resized(QFont font, double points) {
    font.setPointSizeF(points);
    return font;
}

// What a shrinking text needs to be laid out at any size.
struct ShrinkingText {
    const PreparedObject& Prepared;
    const Places& BreakPlaces;
    const QFont& TemplateFont;
    const QRectF& Box;
    const QPaintDevice* Device;

    // The text at `points`, its lines ending at places up to `kind`, if its
    // letters then lie inside the box: on the baseline of the template's size
    // where they can, else against the box's edge.
    std::optional<FittedText> FittingAt(double points, LineBreak kind) const {
        const QFont font = Resized(TemplateFont, points);
        const double keep =
            BaselineKeepingShift(Prepared.Object.Alignment, QFontMetricsF(font, Device),
                                 QFontMetricsF(TemplateFont, Device));
        for (const double shift : {keep, 0.0}) {
            FittedText fitted = LayOut(Prepared, BreakPlaces, kind, font, Box, Device, shift);
            if (LinesInside(fitted, Device, Box)) {
                return fitted;
            }
        }
        return std::nullopt;
    }

    // The text at the largest of the sizes from the template's down to
    // `smallest`, in half points, at which it fits. What fits at one size fits
    // at every smaller one, so halving the range finds it.
    std::optional<FittedText> LargestFitting(LineBreak kind, double smallest) const {
        const double size = TemplateFont.pointSizeF();
        int fits = static_cast<int>(std::floor((size - smallest) / kStep)); // steps down
        std::optional<FittedText> fitted = FittingAt(size - fits * kStep, kind);
        if (!fitted) {
            return std::nullopt;
        }
        int fails = -1;
        while (fits - fails > 1) {
            const int middle = fails + (fits - fails) / 2;
            if (std::optional<FittedText> at = FittingAt(size - middle * kStep, kind)) {
                fits = middle;
                fitted = std::move(at);
            } else {
                fails = middle;
            }
        }
        return fitted;
    }
};

} // namespace

FittedText FitText(const PreparedObject& prepared, const QFont& font, const QRectF& box,
                   const QPaintDevice* device) {
    const ReportObject& object = prepared.Object;
    const Places places = LineBreakPlaces({prepared.Text, prepared.Values});
    const LineBreak worst = object.Wrap ? LineBreak::Anywhere : LineBreak::LineEnd;
    if (!object.Shrink) {
        return LayOut(prepared, places, worst, font, box, device);
    }
    const ShrinkingText shrinking{prepared, places, font, box, device};
    const double halfSize = std::max(font.pointSizeF() / 2, kSmallest);
    for (auto kind = object.Wrap ? LineBreak::BetweenParts : LineBreak::LineEnd; kind <= worst;
         kind = Worse(kind)) {
        if (auto fitted = shrinking.LargestFitting(kind, kind == worst ? kSmallest : halfSize)) {
            return *std::move(fitted);
        }
    }
    return LayOut(prepared, places, worst, Resized(font, kSmallest), box, device);
}
