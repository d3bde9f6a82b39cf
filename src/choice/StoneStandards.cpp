#include "choice/StoneStandards.h"

#include "choice/ChoiceLog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct Table
{
    QVector<StoneStandards::Kind> kinds;
    double kgfPerCm2InMPa = 0.0980665;
    double gPerCm3InKgPerM3 = 1000;
};

Table load()
{
    Table table;
    QFile file(QStringLiteral(":/choice/stone-standards.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcChoice) << "the stone standards are not built in";
        return table;
    }
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll(), &error).object();
    if (error.error != QJsonParseError::NoError)
        qCWarning(lcChoice) << "the stone standards cannot be read:" << error.errorString();
    const QJsonObject conversion = root.value(QStringLiteral("conversion")).toObject();
    table.kgfPerCm2InMPa = conversion.value(QStringLiteral("kgfPerCm2InMPa")).toDouble(table.kgfPerCm2InMPa);
    table.gPerCm3InKgPerM3 = conversion.value(QStringLiteral("gPerCm3InKgPerM3")).toDouble(table.gPerCm3InKgPerM3);
    // The order of the checks within a verdict: the order the windows show the values in.
    const struct
    {
        const char* key;
        TestMeasure measure;
        bool isMaximum;
    } keys[] = {
        {"compressiveMin", TestMeasure::CompressiveStrength, false},
        {"absorptionMax", TestMeasure::WaterAbsorption, true},
        {"densityMin", TestMeasure::Density, false},
        {"flexuralMin", TestMeasure::FlexuralStrength, false},
    };
    for (const QJsonValue& k : root.value(QStringLiteral("kinds")).toArray()) {
        const QJsonObject o = k.toObject();
        StoneStandards::Kind kind;
        kind.kind = o.value(QStringLiteral("kind")).toString();
        kind.standard = o.value(QStringLiteral("standard")).toString();
        for (const QJsonValue& c : o.value(QStringLiteral("classes")).toArray()) {
            const QJsonObject co = c.toObject();
            StoneStandards::Class cls;
            cls.use = co.value(QStringLiteral("use")).toString();
            cls.useChinese = co.value(QStringLiteral("use_zh")).toString();
            for (const auto& key : keys) {
                const QJsonValue limit = co.value(QLatin1String(key.key));
                if (limit.isDouble())
                    cls.limits.append({key.measure, limit.toDouble(), key.isMaximum});
            }
            kind.classes.append(cls);
        }
        table.kinds.append(kind);
    }
    return table;
}

const Table& table()
{
    static const Table t = load();
    return t;
}

} // namespace

namespace StoneStandards {

const QVector<Kind>& kinds()
{
    return table().kinds;
}

const Kind* kindOf(const QString& catalogNameEn)
{
    const QString name = catalogNameEn.trimmed();
    for (const Kind& kind : kinds()) {
        if (kind.kind.compare(name, Qt::CaseInsensitive) == 0)
            return &kind;
    }
    return nullptr;
}

double kgfPerCm2InMPa()
{
    return table().kgfPerCm2InMPa;
}

double gPerCm3InKgPerM3()
{
    return table().gPerCm3InKgPerM3;
}

} // namespace StoneStandards
