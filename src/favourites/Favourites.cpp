/*
 * Reads the whole table, filters it to rows whose keyField equals keyValue, and returns
 * AlreadyThere on any match. Otherwise it copies the source's current record into a change dataset
 * and saves it under keyField.
 */
#include "favourites/Favourites.h"

#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"
#include "shell/CommonMethod.h"

namespace Favourites {

Result addIfMissing(const QString& table, const QString& keyField, const QString& keyValue, ClientDataSet& source,
                  Source kind, QWidget* messageParent)
{
    ClientDataSet rows;
    LocalDb::readTable(LocalDb::UserData, rows, SqlSelect(table));
    // The key is a value from the catalogue or the portal: a quote in it is written twice.
    QString quoted = keyValue;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    rows.setFilter(keyField + QStringLiteral("='") + quoted + QLatin1Char('\''));
    rows.setFiltered(true);
    if (!rows.isEmpty())
        return Result::AlreadyThere;
    std::unique_ptr<ClientDataSet> change = LocalDb::changeDataSet();
    // Any result other than 0 from either copy means nothing was appended, so nothing is saved.
    const int copied = kind == Source::CardView ? CommonMethod::AppendCardRecordFrom(*change, source)
                                                : CommonMethod::AppendRecordFrom(*change, source, messageParent);
    if (copied != 0)
        return Result::NotCopied;
    change->checkBrowseMode();
    LocalDb::save(*change, keyField);
    return Result::Added;
}

} // namespace Favourites
