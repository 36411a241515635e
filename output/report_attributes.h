#pragma once

#include "output/report_line.h"

#include <QColor>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

// Reads the attributes of one template line by name. The first fault is kept
// in error() and later reads return their fallback, so a parser can read all
// it needs and look once at the end.
class ReportAttributes {
public:
    explicit ReportAttributes(const std::vector<ReportAttribute>& attributes);

    // A decimal number within [min, max]; a missing one is a fault unless
    // there is a fallback.
    double Number(const QString& key, double min, double max,
                  std::optional<double> fallback = std::nullopt);
    QString Text(const QString& key, const QString& fallback = {});
    bool Flag(const QString& key);
    QColor Color(const QString& key, const QColor& fallback);
    // A colour, or none for the word "none" or a missing attribute.
    std::optional<QColor> OptionalColor(const QString& key);
    // One of the given words, as its value.
    template <typename T>
    T Choice(const QString& key, const std::vector<std::pair<QString, T>>& words, T fallback);

    // Call after the last read: a key that nothing read is a fault.
    void Finish(const QString& keyword);
    const QString& Error() const { return FirstError; }

private:
    std::optional<QString> Take(const QString& key, bool wantsValue);
    void Fail(const QString& message);

    std::map<QString, std::optional<QString>> Values;
    QString FirstError;
};

template <typename T>
T ReportAttributes::Choice(const QString& key, const std::vector<std::pair<QString, T>>& words,
                           T fallback) {
    const std::optional<QString> value = Take(key, true);
    if (!value) {
        return fallback;
    }
    for (const auto& [word, result] : words) {
        if (word == *value) {
            return result;
        }
    }
    QStringList allowed;
    for (const auto& word : words) {
        allowed << word.first;
    }
    Fail(QStringLiteral("\"%1\" is not a value of %2 (use %3)")
             .arg(*value, key, allowed.join(QStringLiteral(", "))));
    return fallback;
}
