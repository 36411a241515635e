#include "output/report_text_lines.h"

#include <QFontMetricsF>

#include <algorithm>
#include <iterator>

namespace {

using Place = std::vector<LineBreakPlace>::const_iterator;

bool IsLineEnd(const LineBreakPlace& place) {
    return place.Kind == LineBreak::LineEnd;
}

// The text of a line that runs from `start` to the place `next`.
QString LineText(const QString& text, qsizetype start, qsizetype next) {
    qsizetype end = next;
    while (end > start && text[end - 1].isSpace()) {
        --end;
    }
    return text.mid(start, end - start);
}

// The first of the places from `first` to `last` whose line would be too
// wide. Lines grow with their places, so a search that doubles its step and
// then halves it finds it, measuring no line much longer than one that fits.
template <typename NarrowEnough>
Place FirstTooWide(Place first, Place last, const NarrowEnough& narrowEnough) {
    std::ptrdiff_t step = 1;
    while (std::distance(first, last) > step && narrowEnough(*std::next(first, step - 1))) {
        std::advance(first, step);
        step *= 2;
    }
    return std::partition_point(first, std::next(first, std::min(step, std::distance(first, last))),
                                narrowEnough);
}

// Where the line that begins at `start` ends: at the paragraph's end when the
// rest fits, else at the farthest place of the best kind that keeps the line
// narrow enough, else at the nearest place allowed, which leaves it too wide.
qsizetype LineEnd(const QString& text, qsizetype start, Place first, Place last, qsizetype limit,
                  LineBreak worst, const QFontMetricsF& metrics, double width) {
    const auto narrowEnough = [&](qsizetype next) {
        return metrics.horizontalAdvance(LineText(text, start, next)) <= width;
    };
    const auto tooWide = FirstTooWide(
        first, last, [&](const LineBreakPlace& place) { return narrowEnough(place.Next); });
    if (tooWide == last && narrowEnough(limit)) {
        return limit;
    }
    const auto fitting = std::make_reverse_iterator(tooWide);
    const auto none = std::make_reverse_iterator(first);
    for (auto kind = LineBreak::BetweenParts; kind <= worst; kind = Worse(kind)) {
        const auto best = std::find_if(
            fitting, none, [kind](const LineBreakPlace& place) { return place.Kind <= kind; });
        if (best != none) {
            return best->Next;
        }
    }
    const auto nearest = std::find_if(
        tooWide, last, [worst](const LineBreakPlace& place) { return place.Kind <= worst; });
    return nearest == last ? limit : nearest->Next;
}

} // namespace

std::vector<TextLine> BreakLines(const QString& text, const std::vector<LineBreakPlace>& places,
                                 LineBreak worst, const QFontMetricsF& metrics, double width) {
    std::vector<TextLine> lines;
    qsizetype start = 0;
    Place first = places.begin();
    do {
        const Place paragraphEnd = std::find_if(first, places.end(), IsLineEnd);
        const qsizetype limit = paragraphEnd == places.end() ? text.size() : paragraphEnd->Next;
        do {
            const qsizetype next =
                LineEnd(text, start, first, paragraphEnd, limit, worst, metrics, width);
            lines.push_back({LineText(text, start, next), next == limit});
            start = next;
            first = std::find_if(first, paragraphEnd, [start](const LineBreakPlace& place) {
                return place.Next > start;
            });
        } while (start < limit);
        first = paragraphEnd == places.end() ? paragraphEnd : std::next(paragraphEnd);
    } while (start < text.size());
    return lines;
}
