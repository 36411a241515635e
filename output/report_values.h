#pragma once

#include "card/card_record.h"

#include <optional>
#include <string>
#include <string_view>

// What the report's variables are taken from at the moment of a request.
struct ReportSources {
    const ThaiNationalID& Card;
    int CidStyle = 0;
    int DateStyle = 0;
    bool ThaiCalendar = false;
    std::string Remark;
};

// The value of a report variable, the names compared exactly; nothing for a
// name the program does not answer.
std::optional<std::string> ReportVariableValue(std::string_view name, const ReportSources& sources);
