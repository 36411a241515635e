#pragma once

#include <QString>

#include <functional>
#include <optional>

// The program's answer for one report variable; none leaves it unanswered.
using GetValueHandler = std::function<std::optional<QString>(const QString& name)>;

// The text with each "[Name]" replaced by the program's answer for Name.
// A name that is not answered stays as written, brackets included. An empty
// answer takes the one blank right after it along. Answers are not searched
// for further variables.
QString FillVariables(const QString& text, const GetValueHandler& getValue);
