#pragma once

#include "choice/StoneTestValues.h"

#include <QString>
#include <QVector>

#include <optional>

// The least test values of each stone kind, read once from the data file
// built in as a resource (stone-standards.json), with the factors that turn
// the catalogue's units into the limits' units.
namespace StoneStandards {

struct Limit
{
    TestMeasure measure;
    double limit;
    bool isMaximum; // absorption: at most; the rest: at least
};

struct Class
{
    QString use;        // "exterior use", "high-density limestone"
    QString useChinese; // "室外用途"
    QVector<Limit> limits;
};

struct Kind
{
    QString kind;           // the catalogue's category (CatalogName_en)
    QString standard;       // "ASTM C615"
    QVector<Class> classes; // the first is the kind's main class
};

// The kind of a category, letter case ignored; nothing when no standard covers it.
const Kind* kindOf(const QString& catalogNameEn);
const QVector<Kind>& kinds();
// kgf/cm² in MPa, g/cm³ in kg/m³.
double kgfPerCm2InMPa();
double gPerCm3InKgPerM3();

} // namespace StoneStandards
