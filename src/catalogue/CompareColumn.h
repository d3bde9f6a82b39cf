#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// How a stone's test value stands against the published minimum of its kind.
enum class CompareMark
{
    Meets,
    Below,
    Unknown,
};

// One stone as the compare window shows it, its texts already in the
// language of the run. The four test values go in the order of
// CompareColumn::Measure; a value the catalogue lacks has no number, and its
// text is the missing mark.
struct CompareColumn
{
    enum Measure
    {
        Density,
        WaterAbsorption,
        CompressiveStrength,
        FlexuralStrength,
        MeasureCount
    };

    qint64 materialId = 0;
    QString englishName;
    QString chineseName;
    QString category;
    QString colour;
    QString country;
    QString usage;
    QString flagFile;    // the country's flag in the cache (may not be there yet)
    QString pictureFile; // the stone's picture in the cache (may not be there yet)
    QString pictureUrl;  // where the picture is downloaded from
    std::array<QString, MeasureCount> testTexts;
    std::array<std::optional<double>, MeasureCount> testValues;
    std::array<CompareMark, MeasureCount> marks{CompareMark::Unknown, CompareMark::Unknown, CompareMark::Unknown,
                                                CompareMark::Unknown};
    // Each value as a percentage of the kind's published limit (100 = the limit, more = better).
    std::array<std::optional<double>, MeasureCount> percents;
    QStringList verdicts; // one line per standard of the stone's kind
};
