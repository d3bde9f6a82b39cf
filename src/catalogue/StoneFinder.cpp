#include "catalogue/StoneFinder.h"

#include "dovra/StoneNameIndex.h"
#include "localdb/LocalDb.h"

namespace StoneFinder {

Way search(ClientDataSet& found, bool nameGiven, const QString& chinesePart, const QString& latinPart,
           const QVector<StoneSearch::Filter>& filters, bool allowIndex)
{
    if (nameGiven && allowIndex) {
        const auto [column, text] = StoneSearch::indexLookup(chinesePart, latinPart);
        const std::optional<QVector<qint64>> candidates = StoneNameIndex::instance().candidates(column, text);
        if (candidates) {
            LocalDb::readTable(LocalDb::StoneData, found,
                               StoneSearch::searchQuery(nameGiven, chinesePart, latinPart, filters, &*candidates));
            return Way::Index;
        }
    }
    LocalDb::readTable(LocalDb::StoneData, found, StoneSearch::searchQuery(nameGiven, chinesePart, latinPart, filters));
    return Way::Scan;
}

Way suggestions(ClientDataSet& rows, const QString& typed, const QVector<StoneSearch::Filter>& filters,
                bool allowIndex)
{
    if (allowIndex) {
        const std::optional<QVector<qint64>> candidates =
            StoneNameIndex::instance().candidates(QString(), typed.trimmed());
        if (candidates) {
            LocalDb::read(LocalDb::StoneData, rows, StoneSearch::suggestionQuery(typed, filters, &*candidates));
            return Way::Index;
        }
    }
    LocalDb::read(LocalDb::StoneData, rows, StoneSearch::suggestionQuery(typed, filters));
    return Way::Scan;
}

} // namespace StoneFinder
