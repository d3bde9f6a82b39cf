#include "choice/SimilarStones.h"

#include "choice/ChoiceLog.h"
#include "choice/StoneFitness.h"
#include "choice/StoneTestValues.h"
#include "dovra/Dovra.h"
#include "dovra/DovraError.h"
#include "dovra/StoneNameIndex.h"
#include "dovra/StoneNumber.h"
#include "platform/ClientDataSet.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>

namespace {

// The index's value columns, in the order of the spread table's measures (StoneNumber::Measure).
const char* const kValueColumns[] = {"Density", "Absorption", "Compressive", "Flexural"};

struct Stone
{
    QString category;
    QString colourFamily;
    QString country;
    QVariant values[4];
};

// The stone's own row, from the catalogue by its key, read as the index reads it.
std::optional<Stone> stoneOf(qint64 materialId)
{
    DataPacket rows;
    const int active = Dovra::activeDatabase();
    try {
        SetActiveDB(0);
        GetAccessDataSetBySQLParams(rows,
                                    QStringLiteral("select CatalogName_en, ColorName_en, CountryName_en, Density,"
                                                   " WaterBbsorption, CompressiveStrength_kg, FlexuralStrength_kg"
                                                   " from StoneInfo_View where MaterialID = ?"),
                                    {materialId});
    } catch (const DovraError& e) {
        qCWarning(lcChoice) << "similar stones: the stone cannot be read:" << e.message();
    }
    SetActiveDB(active); // the caller's choice of database stands
    if (rows.records.isEmpty())
        return std::nullopt;
    const QVector<QVariant>& r = rows.records.front().values;
    Stone stone;
    stone.category = r.value(0).toString();
    stone.colourFamily = StoneNumber::colourFamily(r.value(1).toString());
    stone.country = r.value(2).toString();
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> value = StoneNumber::catalogueValue(StoneNumber::Measure(i), r.value(3 + i));
        stone.values[i] = value ? QVariant(*value) : QVariant();
    }
    return stone;
}

// The stones of stone's category and colour family the catalogue shows, but
// materialId, ranked as the class comment says; limit < 0: all of them.
// Each row: MaterialID and the four values.
bool ranked(StoneNameIndex& index, const Stone& stone, qint64 materialId, int limit, DataPacket& rows)
{
    DataPacket spreads;
    if (!index.query(spreads, QStringLiteral("select measure, spread from spread"), {}))
        return false;
    QHash<int, double> spreadOf;
    for (const DataRecord& r : spreads.records)
        spreadOf.insert(r.values.value(0).toInt(), r.values.value(1).toDouble());

    // Only values the stone has and that vary over the catalogue take part.
    QStringList squares;
    QStringList shared;
    QVariantList squareParams;
    for (int i = 0; i < 4; ++i) {
        const double spread = spreadOf.value(i, 0.0);
        if (stone.values[i].isNull() || !(spread > 0))
            continue;
        const QString column = QLatin1String(kValueColumns[i]);
        squares.append(QStringLiteral("coalesce((%1 - ?) * (%1 - ?) * ?, 0)").arg(column));
        squareParams << stone.values[i].toDouble() << stone.values[i].toDouble() << 1.0 / (spread * spread);
        shared.append(QStringLiteral("(%1 is not null)").arg(column));
    }
    const QString sum = squares.isEmpty() ? QStringLiteral("0") : squares.join(QStringLiteral(" + "));
    const QString count = shared.isEmpty() ? QStringLiteral("0") : shared.join(QStringLiteral(" + "));
    const QString sql =
        QStringLiteral("select MaterialID, Density, Absorption, Compressive, Flexural from"
                       " (select MaterialID, Density, Absorption, Compressive, Flexural,"
                       " coalesce(CountryName_en = ?, 0) as same, %1 as shared, %2 as squares"
                       " from similar_stones where CatalogName_en = ? and ColourFamily = ? and shown = 1"
                       " and MaterialID <> ?)"
                       " order by same, shared = 0, squares / max(shared, 1), MaterialID limit ?")
            .arg(count, sum);
    QVariantList params;
    params << stone.country << squareParams << stone.category << stone.colourFamily << materialId << limit;
    return index.query(rows, sql, params);
}

QVector<qint64> idsOf(const DataPacket& rows)
{
    QVector<qint64> ids;
    ids.reserve(rows.records.size());
    for (const DataRecord& r : rows.records)
        ids.append(r.values.value(0).toLongLong());
    return ids;
}

} // namespace

QVector<qint64> SimilarStones::find(qint64 materialId, int limit)
{
    return substitutes(materialId, limit, false);
}

QVector<qint64> SimilarStones::substitutes(qint64 materialId, int limit, bool meetsSameStandard)
{
    if (limit <= 0)
        return {};
    StoneNameIndex& index = StoneNameIndex::instance();
    // Nothing while the index cannot answer, before the catalogue is even read.
    if (!index.hasSimilar()) {
        index.prepare();
        return {};
    }
    const std::optional<Stone> stone = stoneOf(materialId);
    if (!stone || stone->category.isEmpty())
        return {};
    DataPacket rows;
    if (!meetsSameStandard)
        return ranked(index, *stone, materialId, limit, rows) ? idsOf(rows) : QVector<qint64>();

    // The class the stone meets, the main one first; a stone that meets none has no substitutes of that kind.
    // The index keeps the catalogue's units; the fitness reads them as the catalogue's own columns.
    auto reportOf = [&stone](const QVariant* values) {
        return StoneFitness::check(stone->category,
                                   StoneTestValues::fromCatalogue(values[0], values[1], values[2], values[3]));
    };
    const FitnessReport own = reportOf(stone->values);
    int met = -1;
    for (int i = 0; i < own.verdicts.size() && met < 0; ++i) {
        if (own.verdicts[i].overall == Fitness::Meets)
            met = i;
    }
    if (met < 0 || !ranked(index, *stone, materialId, -1, rows))
        return {};
    QVector<qint64> ids;
    for (const DataRecord& r : rows.records) {
        const QVariant values[4] = {r.values.value(1), r.values.value(2), r.values.value(3), r.values.value(4)};
        if (reportOf(values).verdicts.value(met).overall != Fitness::Meets)
            continue;
        ids.append(r.values.value(0).toLongLong());
        if (ids.size() == limit)
            break;
    }
    return ids;
}
