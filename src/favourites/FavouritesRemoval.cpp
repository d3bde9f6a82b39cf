/*
 * sameKey treats keys as equal when both are null, or when their texts match without regard to
 * letter case. remove looks up each given key in a change dataset, deletes the first row that
 * matches it, and saves once, only when something was deleted.
 */
#include "favourites/FavouritesRemoval.h"

#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"

namespace FavouritesRemoval {

bool sameKey(const QVariant& a, const QVariant& b)
{
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    if (aNull || bNull)
        return aNull && bNull;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

int remove(const FavouritesTable& table, const QVariantList& keys)
{
    if (keys.isEmpty())
        return 0;
    ClientDataSet rows;
    LocalDb::readTable(LocalDb::UserData, rows, SqlSelect(table.table));
    std::unique_ptr<ClientDataSet> change = LocalDb::changeDataSet();
    const int keyField = change->fieldIndex(table.deleteKey);
    // A table without the delete key raises before any row is touched.
    if (keyField < 0)
        throw DataSetError(QStringLiteral("The table %1 has no field %2").arg(table.table, table.deleteKey));
    int deleted = 0;
    for (const QVariant& key : keys) {
        // Each key starts the scan again from the first row and stops at its first match, so each
        // key deletes at most one row.
        for (int row = 0; row < change->recordCount(); ++row) {
            if (!sameKey(change->valueAt(row, keyField), key))
                continue;
            change->setRecNo(row + 1);
            change->deleteRecord();
            ++deleted;
            break;
        }
    }
    if (deleted > 0)
        LocalDb::save(*change, table.deleteKey);
    return deleted;
}

} // namespace FavouritesRemoval
