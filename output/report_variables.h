#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The program's answer for one report variable; none leaves it unanswered.
using GetValueHandler = std::function<std::optional<QString>(const QString& name)>;

// Where the answer for one variable lies in a filled text.
struct FilledValue {
    qsizetype Start = 0;
    qsizetype Length = 0;
};

// A text with its variables filled, and the places of their answers.
struct FilledText {
    QString Text;
    std::vector<FilledValue> Values;
};

// The text with each "[Name]" replaced by the program's answer for Name.
// A name that is not answered stays as written, brackets included. An empty
// answer takes the one blank right after it along. Answers are not searched
// for further variables.
FilledText FillVariablesWithPlaces(const QString& text, const GetValueHandler& getValue);

// The same, the text alone.
QString FillVariables(const QString& text, const GetValueHandler& getValue);
