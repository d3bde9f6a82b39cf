#include "catalogue/CompareStones.h"

#include "catalogue/StoneDetails.h"
#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"
#include "platform/DataLocation.h"
#include "ui/CommonMethod.h"

namespace CompareStones {

std::unique_ptr<ClientDataSet> read(qint64 materialId)
{
    auto stone = std::make_unique<ClientDataSet>();
    LocalDb::read(LocalDb::StoneData, *stone, QStringLiteral("select * from StoneInfo_View where MaterialID = ?"),
                  {materialId});
    if (!stone->isActive() || stone->isEmpty())
        return nullptr;
    stone->first();
    return stone;
}

CompareColumn columnOf(const ClientDataSet& stone, bool chinese)
{
    CompareColumn column;
    const StoneDetails details = StoneDetails::read(stone, chinese, StoneDetails::Text::Trimmed);
    column.materialId = stone.text(QStringLiteral("MaterialID")).trimmed().toLongLong();
    column.englishName = stone.text(QStringLiteral("MaterialName")).trimmed();
    column.chineseName = stone.text(QStringLiteral("MaterialName_CN")).trimmed();
    column.category = details.catalog;
    column.colour = details.color;
    column.country = details.country;
    column.usage = details.recommendedUsage;
    column.flagFile = details.flagFile;
    column.pictureUrl = stone.text(QStringLiteral("Pic")).trimmed();
    const QString pictureName = CommonMethod::ExtractUrlFileName(column.pictureUrl);
    if (!pictureName.isEmpty())
        column.pictureFile = DataLocation::cacheFolder(QStringLiteral("picture/")) + pictureName;
    return column;
}

} // namespace CompareStones
