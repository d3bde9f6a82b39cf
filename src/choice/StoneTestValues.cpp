#include "choice/StoneTestValues.h"

#include "choice/StoneStandards.h"
#include "dovra/StoneNumber.h"
#include "platform/ClientDataSet.h"

#include <QLocale>

namespace {

std::optional<double> scaled(std::optional<double> value, double factor)
{
    return value ? std::optional<double>(*value * factor) : std::nullopt;
}

// Up to decimals places, trailing zeros dropped: "131", "34.5", "10.34".
QString trimmedNumber(double value, int decimals)
{
    QString text = QLocale::c().toString(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace

std::optional<double> StoneTestValues::value(TestMeasure measure) const
{
    switch (measure) {
    case TestMeasure::Density:
        return density;
    case TestMeasure::WaterAbsorption:
        return waterAbsorption;
    case TestMeasure::CompressiveStrength:
        return compressiveStrength;
    case TestMeasure::FlexuralStrength:
        return flexuralStrength;
    }
    return std::nullopt;
}

StoneTestValues StoneTestValues::fromCatalogue(const QVariant& density, const QVariant& absorption,
                                               const QVariant& compressive, const QVariant& flexural)
{
    using StoneNumber::Measure;
    StoneTestValues values;
    values.density = scaled(StoneNumber::catalogueValue(Measure::Density, density), StoneStandards::gPerCm3InKgPerM3());
    values.waterAbsorption = StoneNumber::catalogueValue(Measure::WaterAbsorption, absorption);
    values.compressiveStrength = scaled(StoneNumber::catalogueValue(Measure::CompressiveStrength, compressive),
                                        StoneStandards::kgfPerCm2InMPa());
    values.flexuralStrength =
        scaled(StoneNumber::catalogueValue(Measure::FlexuralStrength, flexural), StoneStandards::kgfPerCm2InMPa());
    return values;
}

StoneTestValues StoneTestValues::fromRecord(const ClientDataSet& stones)
{
    auto field = [&stones](const char* name) {
        const QString key = QLatin1String(name);
        return stones.isActive() && !stones.isEmpty() && stones.hasField(key) ? stones.value(key) : QVariant();
    };
    return fromCatalogue(field("Density"), field("WaterBbsorption"), field("CompressiveStrength_kg"),
                         field("FlexuralStrength_kg"));
}

QString formatTestValue(TestMeasure measure, std::optional<double> value, bool chinese)
{
    Q_UNUSED(chinese) // the units are written with their international symbols in both languages
    if (!value)
        return QStringLiteral("—");
    switch (measure) {
    case TestMeasure::Density: {
        QLocale grouped = QLocale::c();
        grouped.setNumberOptions(QLocale::DefaultNumberOptions);
        return grouped.toString(qRound64(*value)) + QStringLiteral(" kg/m³");
    }
    case TestMeasure::WaterAbsorption:
        return QLocale::c().toString(*value, 'f', 2) + QStringLiteral(" %");
    case TestMeasure::CompressiveStrength:
        return trimmedNumber(*value, 1) + QStringLiteral(" MPa");
    case TestMeasure::FlexuralStrength:
        return trimmedNumber(*value, 2) + QStringLiteral(" MPa");
    }
    return QString();
}
