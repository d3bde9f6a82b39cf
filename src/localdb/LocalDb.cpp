/*
 * Thin wrappers that point the shared engine at one database and move its results into a
 * ClientDataSet. Every read first calls select, which leaves that database active for whatever
 * runs next. Reads fill a DataPacket and hand it to setData; readTable passes the query's table,
 * condition text and fields separately, so that changeDataSet can later open the same rows for
 * change.
 */
#include "localdb/LocalDb.h"

#include "dovra/Dovra.h"
#include "dovra/SqlDialect.h"

namespace LocalDb {

void select(Database database)
{
    SetActiveDB(int(database));
}

void read(Database database, ClientDataSet& target, const SqlSelect& query)
{
    read(database, target, query.sql(), query.params());
}

void read(Database database, ClientDataSet& target, const QString& sql, const QVariantList& params)
{
    select(database);
    DataPacket packet;
    GetAccessDataSetBySQLParams(packet, sql, params);
    target.setData(packet);
}

void readTable(Database database, ClientDataSet& target, const SqlSelect& query)
{
    select(database);
    DataPacket packet;
    GetAccessDataSetByTableNameParams(packet, query.table(), query.conditionText(), query.fields(), query.params());
    target.setData(packet);
}

std::unique_ptr<ClientDataSet> changeDataSet()
{
    // The unique_ptr deletes the dataset GetChangeCds returned once the caller drops it.
    return std::unique_ptr<ClientDataSet>(GetChangeCds());
}

void save(ClientDataSet& dataSet, const QString& keyField)
{
    ClientDataSet* pointer = &dataSet;
    SaveDataSet(pointer, keyField);
}

QString quote(const QString& text)
{
    return SqlDialect::quoteLiteral(text);
}

} // namespace LocalDb
