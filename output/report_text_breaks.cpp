#include "output/report_text_breaks.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <map>

namespace {

using Places = std::map<qsizetype, LineBreak>;

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

bool IsBlankOrLineEnd(QChar c) {
    return IsBlank(c) || c == u'\n';
}

bool InsideValue(qsizetype pos, const std::vector<FilledValue>& values) {
    return std::any_of(values.begin(), values.end(), [pos](const FilledValue& value) {
        return pos >= value.Start && pos < value.Start + value.Length;
    });
}

void Offer(Places& places, qsizetype next, LineBreak kind) {
    const auto [place, added] = places.emplace(next, kind);
    if (!added) {
        place->second = std::min(place->second, kind);
    }
}

// A run of blanks inside a line of the text: a line may end before it and the
// next begin after it. It belongs to an answer when all its blanks do.
void OfferBlanks(const FilledText& filled, Places& places) {
    const QString& text = filled.Text;
    for (qsizetype start = 0; start < text.size();) {
        if (!IsBlank(text[start])) {
            ++start;
            continue;
        }
        qsizetype end = start;
        bool ofTemplate = false;
        for (; end < text.size() && IsBlank(text[end]); ++end) {
            ofTemplate = ofTemplate || !InsideValue(end, filled.Values);
        }
        const bool insideLine =
            start > 0 && text[start - 1] != u'\n' && end < text.size() && text[end] != u'\n';
        if (insideLine) {
            Offer(places, end, ofTemplate ? LineBreak::BetweenParts : LineBreak::InsideValue);
        }
        start = end;
    }
}

// The boundaries that Qt finds inside the words, where Thai words are those of
// libthai's dictionary when Qt finds that library.
void OfferBoundaries(const QString& text, QTextBoundaryFinder::BoundaryType type, LineBreak kind,
                     Places& places) {
    QTextBoundaryFinder finder(type, text);
    for (qsizetype pos = finder.toNextBoundary(); pos > 0 && pos < text.size();
         pos = finder.toNextBoundary()) {
        if (!IsBlankOrLineEnd(text[pos - 1]) && !IsBlankOrLineEnd(text[pos])) {
            Offer(places, pos, kind);
        }
    }
}

} // namespace

LineBreak Worse(LineBreak kind) {
    return static_cast<LineBreak>(static_cast<int>(kind) + 1);
}

std::vector<LineBreakPlace> LineBreakPlaces(const FilledText& filled) {
    const QString& text = filled.Text;
    Places places;
    for (qsizetype pos = 0; pos < text.size(); ++pos) {
        if (text[pos] == u'\n') {
            Offer(places, pos + 1, LineBreak::LineEnd);
        }
    }
    OfferBlanks(filled, places);
    OfferBoundaries(text, QTextBoundaryFinder::Line, LineBreak::BetweenWords, places);
    OfferBoundaries(text, QTextBoundaryFinder::Grapheme, LineBreak::Anywhere, places);

    std::vector<LineBreakPlace> result;
    result.reserve(places.size());
    for (const auto& [next, kind] : places) {
        result.push_back({next, kind});
    }
    return result;
}
