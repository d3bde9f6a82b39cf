#include "dovra/StoneNumber.h"

#include <QRegularExpression>

#include <cmath>

namespace StoneNumber {

std::optional<double> parse(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    default:
        break;
    }
    QString text = value.toString().trimmed();
    // One comma and no point is a decimal comma; anything else with a comma is not a number we can trust.
    if (text.count(QLatin1Char(',')) == 1 && !text.contains(QLatin1Char('.')))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double result = text.toDouble(&ok);
    return ok && std::isfinite(result) ? std::optional<double>(result) : std::nullopt;
}

std::optional<double> plausible(Measure measure, double value)
{
    if (!std::isfinite(value) || value < 0)
        return std::nullopt;
    // Beyond what any natural stone has: a unit mix-up (kg/m³ for g/cm³) or a typing error.
    if (measure == Measure::Density && value > 4.0)
        return std::nullopt;
    if (measure == Measure::WaterAbsorption && value > 50.0)
        return std::nullopt;
    return value;
}

std::optional<double> catalogueValue(Measure measure, const QVariant& value)
{
    const std::optional<double> number = parse(value);
    return number ? plausible(measure, *number) : std::nullopt;
}

QString colourFamily(const QString& colourName)
{
    struct Family
    {
        const char* word;
        const char* family;
    };
    // Later words name the colour ("Pinkish Grey" is grey), so the last family word found wins.
    static const Family families[] = {
        {"black", "black"}, {"white", "white"},       {"grey", "grey"},   {"gray", "grey"},   {"silver", "grey"},
        {"beige", "beige"}, {"cream", "beige"},       {"ivory", "beige"}, {"brown", "brown"}, {"red", "red"},
        {"pink", "pink"},   {"rose", "pink"},         {"green", "green"}, {"blue", "blue"},   {"yellow", "yellow"},
        {"gold", "yellow"}, {"multi", "multicolour"},
    };
    const QString lower = colourName.trimmed().toLower();
    QString found;
    qsizetype at = -1;
    for (const Family& f : families) {
        const qsizetype position = lower.lastIndexOf(QLatin1String(f.word));
        if (position > at) {
            at = position;
            found = QLatin1String(f.family);
        }
    }
    return found.isEmpty() ? lower : found;
}

} // namespace StoneNumber
