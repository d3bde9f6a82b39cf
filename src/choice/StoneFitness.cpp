#include "choice/StoneFitness.h"

#include "choice/StoneStandards.h"

#include <cmath>

namespace {

QString measureName(TestMeasure measure, bool chinese)
{
    switch (measure) {
    case TestMeasure::Density:
        return chinese ? QStringLiteral("密度") : QStringLiteral("density");
    case TestMeasure::WaterAbsorption:
        return chinese ? QStringLiteral("吸水率") : QStringLiteral("absorption");
    case TestMeasure::CompressiveStrength:
        return chinese ? QStringLiteral("抗压强度") : QStringLiteral("compressive strength");
    case TestMeasure::FlexuralStrength:
        return chinese ? QStringLiteral("抗折强度") : QStringLiteral("flexural strength");
    }
    return QString();
}

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// "absorption 0.52 % is above the 0.40 % limit", "compressive strength 120 MPa is below the 131 MPa minimum".
QString shortfall(const MeasureCheck& check, bool chinese)
{
    const QString value = formatTestValue(check.measure, check.value, chinese);
    const QString limit = formatTestValue(check.measure, check.limit, chinese);
    if (chinese)
        return check.limitIsMaximum
                   ? QStringLiteral("%1 %2 高于上限 %3").arg(measureName(check.measure, true), value, limit)
                   : QStringLiteral("%1 %2 低于下限 %3").arg(measureName(check.measure, true), value, limit);
    return check.limitIsMaximum
               ? QStringLiteral("%1 %2 is above the %3 limit").arg(measureName(check.measure, false), value, limit)
               : QStringLiteral("%1 %2 is below the %3 minimum").arg(measureName(check.measure, false), value, limit);
}

} // namespace

QString StandardVerdict::text(bool chinese) const
{
    QStringList details;
    for (const MeasureCheck& check : checks) {
        if (overall == Fitness::Below && check.fitness == Fitness::Below)
            details.append(shortfall(check, chinese));
        else if (overall == Fitness::Unknown && check.fitness == Fitness::Unknown)
            details.append(measureName(check.measure, chinese));
    }
    if (chinese) {
        const QString target = QStringLiteral("%1（%2）").arg(standard, useChinese);
        switch (overall) {
        case Fitness::Meets:
            return QStringLiteral("符合 %1").arg(target);
        case Fitness::Below:
            return QStringLiteral("未达到 %1：%2").arg(target, details.join(QStringLiteral("；")));
        case Fitness::Unknown:
            return QStringLiteral("无法判断是否符合 %1：缺少%2").arg(target, details.join(QStringLiteral("、")));
        }
        return QString();
    }
    const QString target = QStringLiteral("%1 for %2").arg(standard, use);
    switch (overall) {
    case Fitness::Meets:
        return QStringLiteral("Meets %1").arg(target);
    case Fitness::Below:
        return capitalised(details.join(QStringLiteral("; "))) + QStringLiteral(" (%1)").arg(target);
    case Fitness::Unknown:
        return QStringLiteral("Cannot tell whether it meets %1: no %2").arg(target, details.join(QStringLiteral(", ")));
    }
    return QString();
}

Fitness FitnessReport::of(TestMeasure measure) const
{
    if (verdicts.isEmpty())
        return Fitness::Unknown;
    for (const MeasureCheck& check : verdicts.front().checks) {
        if (check.measure == measure)
            return check.fitness;
    }
    return Fitness::Unknown;
}

std::optional<double> FitnessReport::percentOfMinimum(TestMeasure measure) const
{
    if (verdicts.isEmpty())
        return std::nullopt;
    for (const MeasureCheck& check : verdicts.front().checks) {
        if (check.measure != measure || !check.value)
            continue;
        if (check.limitIsMaximum)
            return *check.value > 0 ? std::optional<double>(check.limit / *check.value * 100.0) : std::nullopt;
        return check.limit > 0 ? std::optional<double>(*check.value / check.limit * 100.0) : std::nullopt;
    }
    return std::nullopt;
}

QStringList FitnessReport::lines(bool chinese) const
{
    QStringList result;
    for (const StandardVerdict& verdict : verdicts)
        result.append(verdict.text(chinese));
    return result;
}

FitnessReport StoneFitness::check(const QString& catalogNameEn, const StoneTestValues& values)
{
    FitnessReport report;
    const StoneStandards::Kind* kind = StoneStandards::kindOf(catalogNameEn);
    if (!kind)
        return report;
    report.kind = kind->kind;
    for (const StoneStandards::Class& cls : kind->classes) {
        StandardVerdict verdict;
        verdict.standard = kind->standard;
        verdict.use = cls.use;
        verdict.useChinese = cls.useChinese;
        bool below = false;
        bool unknown = false;
        for (const StoneStandards::Limit& limit : cls.limits) {
            MeasureCheck check{limit.measure, Fitness::Unknown, values.value(limit.measure), limit.limit,
                               limit.isMaximum};
            if (check.value) {
                // A value at the limit meets it, whatever the last bit of its unit conversion.
                const double slack = 1e-9 * std::abs(limit.limit);
                const bool meets =
                    limit.isMaximum ? *check.value <= limit.limit + slack : *check.value >= limit.limit - slack;
                check.fitness = meets ? Fitness::Meets : Fitness::Below;
            }
            below = below || check.fitness == Fitness::Below;
            unknown = unknown || check.fitness == Fitness::Unknown;
            verdict.checks.append(check);
        }
        verdict.overall = below ? Fitness::Below : unknown ? Fitness::Unknown : Fitness::Meets;
        report.verdicts.append(verdict);
    }
    return report;
}
