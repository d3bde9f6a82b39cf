#include "catalogue/SheetStone.h"

#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"
#include "platform/DataLocation.h"
#include "ui/CommonMethod.h"

#include <QHash>

namespace {
QString field(const ClientDataSet& stones, const char* name)
{
    const QString key = QString::fromLatin1(name);
    return stones.hasField(key) ? stones.text(key).trimmed() : QString();
}
} // namespace

SheetStone SheetStone::fromRecord(const ClientDataSet& stones)
{
    SheetStone stone;
    stone.materialId = field(stones, "MaterialID");
    stone.nameEn = field(stones, "MaterialName");
    stone.nameCn = field(stones, "MaterialName_CN");
    // The Chinese fields carry no suffix; the English ones end in "_en".
    stone.countryEn = field(stones, "CountryName_en");
    stone.countryCn = field(stones, "CountryName");
    stone.catalogEn = field(stones, "CatalogName_en");
    stone.catalogCn = field(stones, "CatalogName");
    stone.colorEn = field(stones, "ColorName_en");
    stone.colorCn = field(stones, "ColorName");
    stone.countryId = field(stones, "CountryID");
    stone.pictureAddress = field(stones, "Pic");
    const QString fileName = CommonMethod::ExtractUrlFileName(stone.pictureAddress);
    if (!fileName.isEmpty())
        stone.pictureFile = DataLocation::cacheFolder(QStringLiteral("picture/")) + fileName;
    stone.values = StoneTestValues::fromRecord(stones);
    stone.fitness = StoneFitness::check(stone.catalogEn, stone.values);
    return stone;
}

QVector<SheetStone> SheetStone::readCatalogue(const QStringList& materialIds)
{
    QVector<SheetStone> found;
    if (materialIds.isEmpty())
        return found;
    // Bound values only, a bounded number per statement.
    QHash<QString, SheetStone> byId;
    constexpr int PerRead = 200;
    for (int first = 0; first < materialIds.size(); first += PerRead) {
        QStringList marks;
        QVariantList params;
        for (const QString& id : materialIds.mid(first, PerRead)) {
            marks << QStringLiteral("?");
            params << id;
        }
        ClientDataSet rows;
        LocalDb::read(
            LocalDb::StoneData, rows,
            QStringLiteral("select * from StoneInfo_View where MaterialID in (%1)").arg(marks.join(QLatin1Char(','))),
            params);
        for (rows.first(); rows.isActive() && !rows.eof(); rows.next()) {
            SheetStone stone = fromRecord(rows);
            byId.insert(stone.materialId, stone);
        }
    }
    for (const QString& id : materialIds) {
        const auto it = byId.constFind(id.trimmed());
        if (it != byId.constEnd())
            found.append(*it);
    }
    return found;
}
