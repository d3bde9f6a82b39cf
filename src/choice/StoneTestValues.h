#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class ClientDataSet;

enum class TestMeasure
{
    Density,
    WaterAbsorption,
    CompressiveStrength,
    FlexuralStrength,
};

// A stone's four test values in SI units, each unknown when the catalogue
// does not have it or has one no stone can have (see dovra/StoneNumber.h).
struct StoneTestValues
{
    std::optional<double> density;             // kg/m³
    std::optional<double> waterAbsorption;     // % by weight
    std::optional<double> compressiveStrength; // MPa
    std::optional<double> flexuralStrength;    // MPa

    std::optional<double> value(TestMeasure measure) const;

    // From the catalogue's columns Density (g/cm³), WaterBbsorption (%),
    // CompressiveStrength_kg and FlexuralStrength_kg (kgf/cm²), converted.
    static StoneTestValues fromCatalogue(const QVariant& density, const QVariant& absorption,
                                         const QVariant& compressive, const QVariant& flexural);
    // The same from the current record of stones, fields by name; a missing field is unknown.
    static StoneTestValues fromRecord(const ClientDataSet& stones);
};

// A value as the windows show it: "2,650 kg/m³", "0.35 %", "131 MPa",
// "10.34 MPa"; "—" when unknown (never 0).
QString formatTestValue(TestMeasure measure, std::optional<double> value, bool chinese);
