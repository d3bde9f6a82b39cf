#pragma once

#include "dovra/DovraError.h"
#include "dovra/DovraExport.h"
#include "platform/ClientDataSet.h"

#include <QString>
#include <QVariantList>

class SqliteDatabase;

// The local data-access library: two SQLite databases below the program folder
// (see DatabaseSchema.h), read through the query dialect of the windows (see
// SqlDialect.h). All calls come from the main thread; every failure raises a
// DovraError carrying SQLite's message.
//
// Changing a table, for example adding a favourite:
//
//   SetActiveDB(1);
//   DataPacket rows;
//   GetAccessDataSetByTableName(rows, "MyStone", QString(), "*");
//   std::unique_ptr<ClientDataSet> cds(GetChangeCds());
//   cds->append(); ...; cds->post();
//   ClientDataSet* raw = cds.get();
//   SaveDataSet(raw, "MaterialID");

// Selects, for the whole process, the database of the later calls:
// 0 = the stone data (read only), 1 = the user's own data.
DOVRA_EXPORT void SetActiveDB(int index);

// Runs a query of the active database; data receives the result (fields in the
// query's column order). data is left as it was when the query fails.
DOVRA_EXPORT void GetAccessDataSetBySQL(DataPacket& data, const QString& sql);

// The same with ? placeholders bound to params in order, so that typed text
// never becomes part of the query.
DOVRA_EXPORT void GetAccessDataSetBySQLParams(DataPacket& data, const QString& sql, const QVariantList& params);

// Reads fields ("*" or a column list) of a table or view; condition is what
// follows WHERE and may end in an ORDER BY clause, or be only an ORDER BY
// clause; empty reads all rows. The rows are kept for GetChangeCds().
DOVRA_EXPORT void GetAccessDataSetByTableName(DataPacket& data, const QString& table, const QString& condition,
                                              const QString& fields);

// The same with ? placeholders in condition bound to params.
DOVRA_EXPORT void GetAccessDataSetByTableNameParams(DataPacket& data, const QString& table, const QString& condition,
                                                    const QString& fields, const QVariantList& params);

// A new dataset, owned by the caller, holding the rows of the last table read
// in that read's order (record number n is the n-th row of that read), ready
// for changes. Raises when no table has been read. For a table of the user
// database it has one field more than the read: Dovra::RowIdentityField, last,
// the identity of each row, by which SaveDataSet() finds exactly that row.
DOVRA_EXPORT ClientDataSet* GetChangeCds();

// Writes the posted changes of a dataset from GetChangeCds() to its table in
// one transaction: deleted records are removed and changed records updated,
// appended records inserted. Each deleted or changed record touches one row
// at most: the row it was read from (by its identity, and only while that row
// still holds the record's original keyField value), or, for a record without
// an identity, the first row holding that keyField value. An empty or NULL
// key, or a key that several rows share, never touches more than that one row.
// The dataset's change log is merged afterwards; on failure nothing is written.
DOVRA_EXPORT void SaveDataSet(ClientDataSet*& dataSet, const QString& keyField);

namespace Dovra {

// The field of a change dataset that holds each row's identity (SQLite's rowid).
inline constexpr const char* RowIdentityField = "DovraRowID";

DOVRA_EXPORT int activeDatabase();
// Opens the user database at path on a connection of the caller's own, as the
// five functions open it: created when missing (never when damaged), tables
// added by later versions created, synchronous writes. Raises DovraError.
// Any thread; the file must exist when called off the main thread, which
// never creates it.
DOVRA_EXPORT void openUserDatabase(SqliteDatabase& db, const QString& path);
// Absolute path of database 0 or 1 below the current program folder.
DOVRA_EXPORT QString databasePath(int index);
// Closes both databases and forgets the last table read (tests; before files are replaced).
DOVRA_EXPORT void closeDatabases();
// The stone data connection is open with defensive mode on and trusted_schema
// off (see SqliteDatabase::distrustSchema()); false while it is closed.
DOVRA_EXPORT bool stoneDataDistrustsSchema();

} // namespace Dovra
