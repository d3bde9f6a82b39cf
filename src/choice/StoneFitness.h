#pragma once

#include "choice/StoneTestValues.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

enum class Fitness
{
    Meets,
    Below,
    Unknown,
};

// One test value against one limit.
struct MeasureCheck
{
    TestMeasure measure;
    Fitness fitness;
    std::optional<double> value;
    double limit;
    bool limitIsMaximum;
};

// A stone against one class of a standard: it meets the class when every
// value with a limit meets it, falls below it when any one does not, and is
// unknown when none falls short but a value is missing.
struct StandardVerdict
{
    QString standard; // "ASTM C615"
    QString use;      // "exterior use", "high-density limestone"
    QString useChinese;
    Fitness overall = Fitness::Unknown;
    QVector<MeasureCheck> checks;

    // "Meets ASTM C615 for exterior use"; below: the standard and every value that
    // falls short ("absorption 0.52 % is above the 0.40 % limit"); unknown: the missing values.
    QString text(bool chinese) const;
};

struct FitnessReport
{
    QString kind; // empty: no standard covers the category
    QVector<StandardVerdict> verdicts;

    // Against the kind's first (main) class; unknown where it sets no limit.
    Fitness of(TestMeasure measure) const;
    // For a chart: 100 = exactly the limit, more = better; for absorption limit / value × 100
    // (nothing for an absorption of 0). Nothing when the value or the limit is missing.
    std::optional<double> percentOfMinimum(TestMeasure measure) const;
    // One verdict line per class, main class first.
    QStringList lines(bool chinese) const;
};

// The fitness of a stone of a catalogue category for the standards of its kind
// (stone-standards.json). Values at a limit meet it.
class StoneFitness
{
public:
    static FitnessReport check(const QString& catalogNameEn, const StoneTestValues& values);
};
