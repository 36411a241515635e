/*
 * Turns the keys and values of one template line into checked numbers, texts, flags and colours.
 * The constructor puts them in a map, each read removes its key, and Finish reports a key left
 * over, so it must come after all reads. A fault does not stop the reading: Fail keeps the first
 * message and the read returns a substitute, so the results count only once Error is found empty.
 */
#include "output/report_attributes.h"

#include <QRegularExpression>

namespace {

bool IsDecimal(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]{1,6}(\\.[0-9]{1,6})?$"));
    return pattern.match(text).hasMatch();
}

bool IsHexColour(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$"));
    return pattern.match(text).hasMatch();
}

} // namespace

ReportAttributes::ReportAttributes(const std::vector<ReportAttribute>& attributes) {
    for (const auto& attribute : attributes) {
        // emplace keeps the first value when a key comes twice.
        if (!Values.emplace(attribute.Key, attribute.Value).second) {
            Fail(QStringLiteral("\"%1\" is given twice").arg(attribute.Key));
        }
    }
}

void ReportAttributes::Fail(const QString& message) {
    if (FirstError.isEmpty()) {
        FirstError = message;
    }
}

std::optional<QString> ReportAttributes::Take(const QString& key, bool wantsValue) {
    const auto found = Values.find(key);
    if (found == Values.end()) {
        return std::nullopt;
    }
    std::optional<QString> value = found->second;
    Values.erase(found);
    // The caller then gets nothing, as for an absent key; the "is missing" that Number may add
    // does not replace this message.
    if (wantsValue && !value) {
        Fail(QStringLiteral("\"%1\" needs a value (%1=...)").arg(key));
    } else if (!wantsValue && value) {
        Fail(QStringLiteral("\"%1\" takes no value").arg(key));
        return std::nullopt;
    }
    // A flag that is present gives an empty string, which Flag tells apart from nothing.
    return wantsValue ? value : QString();
}

double ReportAttributes::Number(const QString& key, double min, double max,
                                std::optional<double> fallback) {
    const std::optional<QString> value = Take(key, true);
    if (!value) {
        if (!fallback) {
            Fail(QStringLiteral("\"%1\" is missing").arg(key));
        }
        return fallback.value_or(0.0);
    }
    if (!IsDecimal(*value)) {
        Fail(QStringLiteral("\"%1\" is not a number for %2").arg(*value, key));
        return fallback.value_or(0.0);
    }
    const double result = value->toDouble();
    if (result < min || result > max) {
        Fail(QStringLiteral("%1=%2 is outside %3 to %4").arg(key, *value).arg(min).arg(max));
        // Without a fallback the substitute is min, which lies in the range, where the returns
        // above give 0.
        return fallback.value_or(min);
    }
    return result;
}

QString ReportAttributes::Text(const QString& key, const QString& fallback) {
    return Take(key, true).value_or(fallback);
}

bool ReportAttributes::Flag(const QString& key) {
    return Take(key, false).has_value();
}

QColor ReportAttributes::Color(const QString& key, const QColor& fallback) {
    const std::optional<QString> value = Take(key, true);
    if (!value) {
        return fallback;
    }
    if (!IsHexColour(*value)) {
        Fail(QStringLiteral("\"%1\" is not a colour for %2 (use #rrggbb)").arg(*value, key));
        return fallback;
    }
    // The short form doubles each digit: "#f80" is "#ff8800".
    return QColor::fromString(*value);
}

std::optional<QColor> ReportAttributes::OptionalColor(const QString& key) {
    const auto found = Values.find(key);
    // The word must be caught before Color, whose pattern would refuse it as a fault.
    if (found != Values.end() && found->second == QStringLiteral("none")) {
        Values.erase(found);
        return std::nullopt;
    }
    if (found == Values.end()) {
        return std::nullopt;
    }
    // A malformed value gives transparent together with a fault, not the "no colour" of an absent
    // key.
    return Color(key, Qt::transparent);
}

void ReportAttributes::Finish(const QString& keyword) {
    // The map is sorted, so of several leftover keys the first in sort order is named.
    if (!Values.empty()) {
        Fail(QStringLiteral("\"%1\" has no attribute \"%2\"").arg(keyword, Values.begin()->first));
    }
}
