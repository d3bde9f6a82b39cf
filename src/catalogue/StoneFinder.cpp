#include "catalogue/StoneFinder.h"

#include "dovra/Dovra.h"
#include "dovra/SqlDialect.h"
#include "dovra/StoneNameIndex.h"
#include "localdb/LocalDb.h"

#include <QFileInfo>

#include <limits>

namespace StoneFinder {

namespace {
qint64 g_smallCatalogueBytes = qint64(8) << 20;
bool g_orderAwaited = false;

SqlSelect& limited(SqlSelect& query, int first, int n)
{
    return query.limit(n < 0 ? std::numeric_limits<int>::max() : n, first);
}

// Whether the name index is there: without it the index's "stones" still
// answers, checking the name on each of its rows.
bool withNames()
{
    return StoneNameIndex::instance().stage() == StoneNameIndex::Stage::Complete;
}

int firstNumber(const DataPacket& rows)
{
    return rows.records.isEmpty() || rows.records.first().values.isEmpty()
               ? 0
               : rows.records.first().values.first().toInt();
}
} // namespace

int count(const StoneSearch::Search& search, bool allowIndex, Way* way)
{
    DataPacket rows;
    if (allowIndex) {
        const SqlSelect query = StoneSearch::indexQuery(search, withNames());
        if (StoneNameIndex::instance().query(rows, query.countSql(), query.params())) {
            if (way)
                *way = Way::Index;
            return firstNumber(rows);
        }
    }
    const SqlSelect query = StoneSearch::searchQuery(search);
    ClientDataSet counted;
    LocalDb::read(LocalDb::StoneData, counted, query.countSql(), query.params());
    if (way)
        *way = Way::Scan;
    return firstNumber(counted.packet());
}

bool countIsQuick()
{
    return isSmallCatalogue() && StoneNameIndex::instance().isIndexed();
}

StandaloneQuery countQuery(const StoneSearch::Search& search)
{
    StoneNameIndex& index = StoneNameIndex::instance();
    const StoneNameIndex::Stage stage = index.stage();
    if (stage == StoneNameIndex::Stage::None) {
        const SqlSelect query = StoneSearch::searchQuery(search);
        return {Dovra::databasePath(0), QString(), SqlDialect::translate(query.countSql()), query.params()};
    }
    const bool names = stage == StoneNameIndex::Stage::Complete;
    const SqlSelect query = StoneSearch::indexQuery(search, names);
    const QString file = StoneNameIndex::indexPath();
    return {file, names ? StoneNameIndex::namesPath(file) : QString(), SqlDialect::translate(query.countSql()),
            query.params()};
}

StandaloneQuery scanPageQuery(const StoneSearch::Search& search, int n)
{
    SqlSelect query = StoneSearch::searchQuery(search);
    limited(query, 0, n);
    return {Dovra::databasePath(0), QString(), SqlDialect::translate(query.sql()), query.params()};
}

bool mustWaitForOrder()
{
    if (g_orderAwaited)
        return true;
    StoneNameIndex& index = StoneNameIndex::instance();
    return !isSmallCatalogue() && index.stage() == StoneNameIndex::Stage::None && index.isBuilding();
}

void setOrderAwaited(bool awaited)
{
    g_orderAwaited = awaited;
}

bool isSmallCatalogue()
{
    return QFileInfo(Dovra::databasePath(0)).size() <= g_smallCatalogueBytes;
}

qint64 smallCatalogueBytes()
{
    return g_smallCatalogueBytes;
}

void setSmallCatalogueBytes(qint64 bytes)
{
    g_smallCatalogueBytes = bytes;
}

Way page(ClientDataSet& rows, const StoneSearch::Search& search, int first, int n, bool allowIndex)
{
    first = qMax(0, first);
    if (allowIndex) {
        SqlSelect query = StoneSearch::indexQuery(search, withNames());
        DataPacket ids;
        if (StoneNameIndex::instance().query(ids, limited(query, first, n).sql(), query.params())) {
            // The page's stones from the catalogue, in the order the index gave them.
            QByteArray list = "[";
            for (const DataRecord& record : std::as_const(ids.records)) {
                if (list.size() > 1)
                    list += ',';
                list += QByteArray::number(record.values.value(0).toLongLong());
            }
            list += ']';
            LocalDb::read(LocalDb::StoneData, rows,
                          QStringLiteral("select v.* from json_each(?) j join StoneInfo_View v"
                                         " on v.MaterialID = j.value order by j.key"),
                          {QString::fromLatin1(list)});
            return Way::Index;
        }
    }
    SqlSelect query = StoneSearch::searchQuery(search);
    LocalDb::read(LocalDb::StoneData, rows, limited(query, first, n));
    return Way::Scan;
}

Way suggestions(ClientDataSet& rows, const QString& typed, const QVector<StoneSearch::Filter>& filters, bool allowIndex)
{
    if (allowIndex) {
        const SqlSelect query = StoneSearch::suggestionQuery(typed, filters, true, withNames());
        DataPacket found;
        if (StoneNameIndex::instance().query(found, query.sql(), query.params())) {
            rows.setData(found);
            return Way::Index;
        }
    }
    LocalDb::read(LocalDb::StoneData, rows, StoneSearch::suggestionQuery(typed, filters));
    return Way::Scan;
}

} // namespace StoneFinder
