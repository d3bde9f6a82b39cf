#pragma once

#include "dovra/DovraExport.h"

#include <QString>
#include <QStringList>

class SqliteDatabase;

// Where the two local databases live and what tables they hold.
//
//   database 0, the stone data:  <program folder>/Data/StoneData.db  (read-only here)
//   database 1, the user's data: <program folder>/Data/UserData.db   (created on first use)
//
// The stone data is written by the data tools and only read by the program;
// the user's data is never overwritten by an install or an update because no
// delivered file carries its name.
namespace DatabaseSchema {

DOVRA_EXPORT QString stoneDataFile(); // relative to the program folder
DOVRA_EXPORT QString userDataFile();

// Tables of the stone data, created empty (indexes come after the rows, see below).
DOVRA_EXPORT void createStoneTables(SqliteDatabase& db);
// Indexes the catalogue searches rely on, and the planner's statistics.
DOVRA_EXPORT void createStoneIndexes(SqliteDatabase& db);
// The user's tables with their indexes: MyStone, MySupplier and Outbox.
DOVRA_EXPORT void createUserTables(SqliteDatabase& db);
// Adds the user tables a file made by an earlier version lacks (Outbox);
// changes nothing in a file that has them. Inside the caller's transaction.
DOVRA_EXPORT void upgradeUserTables(SqliteDatabase& db);

DOVRA_EXPORT QStringList stoneTables();
// The tables every user database has had; their absence means the file is damaged.
DOVRA_EXPORT QStringList userTables();
// The tables added since, which upgradeUserTables() creates.
DOVRA_EXPORT QStringList addedUserTables();

} // namespace DatabaseSchema
