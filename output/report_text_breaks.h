#pragma once

#include "output/report_variables.h"

#include <vector>

// The kinds of place where a line of a report text may end, the better first.
enum class LineBreak {
    LineEnd,      // a line end written in the text
    BetweenParts, // a blank of the template's own text, as between the parts of an address
    InsideValue,  // a blank inside one answer ("ซอยประชาร่วมใจ 12")
    BetweenWords, // where the system's line breaker allows one: between Thai words, after a hyphen
    Anywhere,     // between two letters
};

// The kind of place next after `kind`.
LineBreak Worse(LineBreak kind);

// A place where a line may end; the next line begins at Next, after the blanks.
struct LineBreakPlace {
    qsizetype Next = 0;
    LineBreak Kind = LineBreak::Anywhere;
};

// Every place of the text where a line may end, in order, each of its best
// kind. The blanks of a filled text are told apart by the places of its answers.
std::vector<LineBreakPlace> LineBreakPlaces(const FilledText& text);
