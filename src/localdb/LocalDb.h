#pragma once

#include "localdb/SqlCondition.h"
#include "localdb/SqlSelect.h"
#include "platform/ClientDataSet.h"

#include <memory>

// The windows' interface to the local databases. Each read selects its
// database first and leaves it selected, as every window expects; errors
// arrive as DovraError (dovra/DovraError.h) with SQLite's message.
//
//   ClientDataSet stones;
//   LocalDb::readTable(LocalDb::StoneData, stones,
//                      SqlSelect("StoneInfo_View")
//                          .where(SqlCondition::contains("MaterialName", typed))
//                          .orderBy("ReleaseDate", Qt::DescendingOrder));
namespace LocalDb {

enum Database
{
    StoneData = 0, // the stone catalogue, read only
    UserData = 1,  // the user's favourites
};

void select(Database database);

// Runs a query; target receives the rows.
void read(Database database, ClientDataSet& target, const SqlSelect& query);
// Runs a query written in the windows' dialect with ? placeholders.
void read(Database database, ClientDataSet& target, const QString& sql, const QVariantList& params = {});

// Reads a table so that changeDataSet() can change it afterwards.
void readTable(Database database, ClientDataSet& target, const SqlSelect& query);

// The rows of the last readTable(), open for changes.
std::unique_ptr<ClientDataSet> changeDataSet();

// Writes the posted changes of a dataset from changeDataSet() to its table.
void save(ClientDataSet& dataSet, const QString& keyField);

// The engine's literal form of a text, for the rare query that must splice it.
QString quote(const QString& text);

} // namespace LocalDb
