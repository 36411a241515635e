#include "output/report_attributes.h"

#include <QRegularExpression>

namespace {

bool isDecimal(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]{1,6}(\\.[0-9]{1,6})?$"));
    return pattern.match(text).hasMatch();
}

bool isHexColour(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$"));
    return pattern.match(text).hasMatch();
}

} // namespace

ReportAttributes::ReportAttributes(const std::vector<ReportAttribute>& attributes) {
    for (const auto& attribute : attributes) {
        if (!values_.emplace(attribute.key, attribute.value).second) {
            fail(QStringLiteral("\"%1\" is given twice").arg(attribute.key));
        }
    }
}

void ReportAttributes::fail(const QString& message) {
    if (error_.isEmpty()) {
        error_ = message;
    }
}

std::optional<QString> ReportAttributes::take(const QString& key, bool wantsValue) {
    const auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    std::optional<QString> value = found->second;
    values_.erase(found);
    if (wantsValue && !value) {
        fail(QStringLiteral("\"%1\" needs a value (%1=...)").arg(key));
    } else if (!wantsValue && value) {
        fail(QStringLiteral("\"%1\" takes no value").arg(key));
        return std::nullopt;
    }
    return wantsValue ? value : QString();
}

double ReportAttributes::number(const QString& key, double min, double max,
                                std::optional<double> fallback) {
    const std::optional<QString> value = take(key, true);
    if (!value) {
        if (!fallback) {
            fail(QStringLiteral("\"%1\" is missing").arg(key));
        }
        return fallback.value_or(0.0);
    }
    if (!isDecimal(*value)) {
        fail(QStringLiteral("\"%1\" is not a number for %2").arg(*value, key));
        return fallback.value_or(0.0);
    }
    const double result = value->toDouble();
    if (result < min || result > max) {
        fail(QStringLiteral("%1=%2 is outside %3 to %4").arg(key, *value).arg(min).arg(max));
        return fallback.value_or(min);
    }
    return result;
}

QString ReportAttributes::text(const QString& key, const QString& fallback) {
    return take(key, true).value_or(fallback);
}

bool ReportAttributes::flag(const QString& key) {
    return take(key, false).has_value();
}

QColor ReportAttributes::color(const QString& key, const QColor& fallback) {
    const std::optional<QString> value = take(key, true);
    if (!value) {
        return fallback;
    }
    if (!isHexColour(*value)) {
        fail(QStringLiteral("\"%1\" is not a colour for %2 (use #rrggbb)").arg(*value, key));
        return fallback;
    }
    return QColor::fromString(*value);
}

std::optional<QColor> ReportAttributes::optionalColor(const QString& key) {
    const auto found = values_.find(key);
    if (found != values_.end() && found->second == QStringLiteral("none")) {
        values_.erase(found);
        return std::nullopt;
    }
    if (found == values_.end()) {
        return std::nullopt;
    }
    return color(key, Qt::transparent);
}

void ReportAttributes::finish() {
    if (!values_.empty()) {
        fail(QStringLiteral("unknown keyword \"%1\"").arg(values_.begin()->first));
    }
}
