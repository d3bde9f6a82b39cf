#pragma once

#include "dovra/DovraExport.h"

#include <QString>
#include <QVariant>

#include <optional>

// The catalogue's four test values as numbers. The catalogue stores them as
// numbers or as text that may be empty, "N/A" or written with a comma decimal
// ("0,35"); a value that cannot be read, or that no stone can have, is
// unknown. Values stay in the catalogue's units: g/cm³ for density, % by
// weight for water absorption, kgf/cm² for both strengths. The search index
// and the stones' fitness read the values through this one rule.
namespace StoneNumber {

enum class Measure
{
    Density,
    WaterAbsorption,
    CompressiveStrength,
    FlexuralStrength,
};

// A number from a stored value: a number as it is, a text with "." or ","
// as the decimal mark; nothing for null, empty, "N/A" or any other text.
DOVRA_EXPORT std::optional<double> parse(const QVariant& value);

// parse(), then the plausibility rule of measure: negative values, densities
// above 4 g/cm³ and absorptions above 50 % are unknown.
DOVRA_EXPORT std::optional<double> catalogueValue(Measure measure, const QVariant& value);
// The plausibility rule alone, for a value already a number.
DOVRA_EXPORT std::optional<double> plausible(Measure measure, double value);

// The broad colour a colour name belongs to ("Dark Grey" and "Gray" are both
// "grey", "Gold" is "yellow"), lower-case; the trimmed, lower-cased name when
// no family word is in it. Similar stones share a category and a family.
DOVRA_EXPORT QString colourFamily(const QString& colourName);

} // namespace StoneNumber
