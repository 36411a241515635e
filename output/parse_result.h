#pragma once

#include <QString>

#include <optional>

// What a parser of outside input (a photo, a line of a report template, the
// data of a symbol) made of it: the value, or in words why there is none. No
// parser throws; its callers look at Value.
template <class T> struct ParseResult {
    std::optional<T> Value;
    QString Error; // empty when there is a value

    // The value, or an empty one (a null picture) when there is none.
    T ValueOrEmpty() const { return Value.value_or(T()); }
};
