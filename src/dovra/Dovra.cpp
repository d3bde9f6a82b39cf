#include "dovra/Dovra.h"

#include "dovra/DatabaseSchema.h"
#include "dovra/DovraLog.h"
#include "dovra/SqlDialect.h"
#include "dovra/SqliteDatabase.h"
#include "platform/DataLocation.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <sqlite3.h>

namespace {

const char* const kTableProperty = "dovraTable";
const char* const kDatabaseProperty = "dovraDatabase";

struct LastRead
{
    bool valid = false;
    int database = 0;
    QString table;
    DataPacket packet;
};

struct State
{
    QMutex mutex;
    int active = 0;
    SqliteDatabase databases[2];
    LastRead lastRead;
};

State& state()
{
    static State s;
    return s;
}

void openStoneData(SqliteDatabase& db, const QString& path)
{
    if (!QFileInfo::exists(path))
        throw DovraError(QStringLiteral("The stone database %1 is missing.").arg(QDir::toNativeSeparators(path)));
    try {
        db.open(path, SqliteDatabase::Mode::ReadOnly);
        // The catalogue comes from the portal: its schema is not trusted to run code in every search.
        db.distrustSchema();
        // Opening is lazy in SQLite: the first read finds a file that is no database.
        for (const QString& table : DatabaseSchema::stoneTables()) {
            if (!db.hasTable(table))
                throw DovraError(QStringLiteral("no such table: %1").arg(table));
        }
    } catch (const DovraError& e) {
        db.close();
        throw DovraError(
            QStringLiteral("The stone database %1 cannot be read: %2").arg(QDir::toNativeSeparators(path), e.message()),
            e.sqliteCode());
    }
}

// Built under a temporary name and renamed when complete, so that a crash while
// creating never leaves a half-made database under the real name.
void createUserData(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    QFile::remove(building + QStringLiteral("-journal"));
    {
        SqliteDatabase db;
        db.open(building, SqliteDatabase::Mode::ReadWriteCreate);
        db.exec(QStringLiteral("pragma journal_mode=delete"));
        SqliteDatabase::Transaction transaction(db);
        DatabaseSchema::createUserTables(db);
        transaction.commit();
    }
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        throw DovraError(QStringLiteral("The user database %1 cannot be created.").arg(QDir::toNativeSeparators(path)));
    }
    qCInfo(lcDovra) << "created the user database" << path;
}

} // namespace

void Dovra::openUserDatabase(SqliteDatabase& db, const QString& path)
{
    // Only a missing file is created: a damaged one stays for the user to rescue.
    if (!QFileInfo::exists(path))
        createUserData(path);
    try {
        db.open(path, SqliteDatabase::Mode::ReadWrite);
        // Rollback journal with full sync: a save cut short is rolled back at the
        // next open, so the file is always as before or as after a save.
        db.exec(QStringLiteral("pragma synchronous=full"));
        const QString check = db.scalar(QStringLiteral("pragma quick_check")).toString();
        if (check != QLatin1String("ok"))
            throw DovraError(check);
        for (const QString& table : DatabaseSchema::userTables()) {
            if (!db.hasTable(table))
                throw DovraError(QStringLiteral("no such table: %1").arg(table));
        }
        // A file from an earlier version gets the tables added since, in one
        // transaction: either all of them or none.
        bool upToDate = true;
        for (const QString& table : DatabaseSchema::addedUserTables())
            upToDate = upToDate && db.hasTable(table);
        if (!upToDate) {
            SqliteDatabase::Transaction transaction(db);
            DatabaseSchema::upgradeUserTables(db);
            transaction.commit();
            qCInfo(lcDovra) << "added the new user tables to" << path;
        }
    } catch (const DovraError& e) {
        db.close();
        throw DovraError(QStringLiteral("The user database %1 is damaged: %2. It has been left as it is.")
                             .arg(QDir::toNativeSeparators(path), e.message()),
                         e.sqliteCode());
    }
}

namespace {

SqliteDatabase& connection(int index)
{
    State& s = state();
    const QString path = Dovra::databasePath(index);
    SqliteDatabase& db = s.databases[index];
    // Tests move the program folder; a database of another folder is reopened.
    if (db.isOpen() && db.path() == path)
        return db;
    db.close();
    if (index == 0)
        openStoneData(db, path);
    else
        Dovra::openUserDatabase(db, path);
    return db;
}

QString tableReference(const QString& table)
{
    const QString t = table.trimmed();
    if (SqlDialect::isIdentifier(t) || (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))))
        return t;
    if (t.isEmpty() || t.contains(QLatin1Char(']')))
        throw DovraError(QStringLiteral("Invalid table name '%1'").arg(table));
    return QLatin1Char('[') + t + QLatin1Char(']');
}

QString tableName(const QString& table)
{
    QString t = table.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        t = t.mid(1, t.size() - 2);
    return t;
}

void runQuery(DataPacket& packet, const QString& sql, const QVariantList& params)
{
    State& s = state();
    QElapsedTimer timer;
    timer.start();
    try {
        const QString translated = SqlDialect::translate(sql);
        connection(s.active).query(packet, translated, params);
        qCDebug(lcDovra) << "database" << s.active << translated << "rows" << packet.records.size() << "ms"
                         << timer.elapsed();
    } catch (const DovraError& e) {
        qCWarning(lcDovra) << "query failed on database" << s.active << ":" << e.message() << "query:" << sql;
        throw;
    }
}

// True for a table of the user database, whose rows carry SQLite's rowid
// (views and the read-only stone data have no row identity to save by).
bool hasRowIdentity(int database, const QString& table)
{
    if (database != 1)
        return false;
    return connection(database)
               .scalar(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ? "
                                      "collate nocase"),
                       {tableName(table)})
               .toLongLong() > 0;
}

void readTable(DataPacket& data, const QString& table, const QString& condition, const QString& fields,
               const QVariantList& params)
{
    State& s = state();
    const bool withIdentity = hasRowIdentity(s.active, table);
    QString sql = QStringLiteral("select ") + (fields.trimmed().isEmpty() ? QStringLiteral("*") : fields) +
                  (withIdentity ? QStringLiteral(", rowid as ") + QLatin1String(Dovra::RowIdentityField) : QString()) +
                  QStringLiteral(" from ") + tableReference(table);
    const QString where = condition.trimmed();
    if (!where.isEmpty()) {
        // A condition may be only an ORDER BY (or LIMIT) clause.
        auto startsWithWord = [&where](QLatin1String word) {
            return where.startsWith(word, Qt::CaseInsensitive) &&
                   (where.size() == word.size() || where[word.size()].isSpace());
        };
        const bool orderOnly = startsWithWord(QLatin1String("order")) || startsWithWord(QLatin1String("limit"));
        sql += (orderOnly ? QStringLiteral(" ") : QStringLiteral(" where ")) + where;
    }
    DataPacket packet;
    runQuery(packet, sql, params);
    // The caller sees the table's own columns; the change dataset also keeps
    // each row's identity, so that a save changes exactly the rows it was given.
    if (withIdentity) {
        DataPacket visible = packet;
        visible.fields.removeLast();
        for (DataRecord& record : visible.records)
            record.values.removeLast();
        data = visible;
    } else {
        data = packet;
    }
    s.lastRead.valid = true;
    s.lastRead.database = s.active;
    s.lastRead.table = tableName(table);
    s.lastRead.packet = packet;
}

} // namespace

void SetActiveDB(int index)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (index != 0 && index != 1)
        throw DovraError(QStringLiteral("There is no database %1").arg(index));
    s.active = index;
}

void GetAccessDataSetBySQL(DataPacket& data, const QString& sql)
{
    GetAccessDataSetBySQLParams(data, sql, {});
}

void GetAccessDataSetBySQLParams(DataPacket& data, const QString& sql, const QVariantList& params)
{
    QMutexLocker lock(&state().mutex);
    DataPacket packet;
    runQuery(packet, sql, params);
    data = packet;
}

void GetAccessDataSetByTableName(DataPacket& data, const QString& table, const QString& condition,
                                 const QString& fields)
{
    QMutexLocker lock(&state().mutex);
    readTable(data, table, condition, fields, {});
}

void GetAccessDataSetByTableNameParams(DataPacket& data, const QString& table, const QString& condition,
                                       const QString& fields, const QVariantList& params)
{
    QMutexLocker lock(&state().mutex);
    readTable(data, table, condition, fields, params);
}

ClientDataSet* GetChangeCds()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.lastRead.valid)
        throw DovraError(QStringLiteral("No table has been read to change"));
    auto* dataSet = new ClientDataSet;
    dataSet->setData(s.lastRead.packet);
    dataSet->setProperty(kTableProperty, s.lastRead.table);
    dataSet->setProperty(kDatabaseProperty, s.lastRead.database);
    return dataSet;
}

void SaveDataSet(ClientDataSet*& dataSet, const QString& keyField)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (!dataSet)
        throw DovraError(QStringLiteral("No dataset to save"));
    QString table = dataSet->property(kTableProperty).toString();
    int database = dataSet->property(kDatabaseProperty).toInt();
    if (table.isEmpty()) {
        // A dataset made by the caller is saved to the table read last.
        if (!s.lastRead.valid)
            throw DovraError(QStringLiteral("The dataset belongs to no table"));
        table = s.lastRead.table;
        database = s.lastRead.database;
    }
    dataSet->checkBrowseMode();
    const DataPacket& packet = dataSet->packet();

    try {
        SqliteDatabase& db = connection(database);
        const QStringList columns = db.tableColumns(table);
        if (columns.isEmpty())
            throw DovraError(QStringLiteral("no such table: %1").arg(table));

        // Fields the table has, by their position in the packet.
        QVector<int> fieldIndexes;
        QStringList names;
        for (int i = 0; i < packet.fields.size(); ++i) {
            for (const QString& column : columns) {
                if (column.compare(packet.fields[i].name, Qt::CaseInsensitive) == 0) {
                    fieldIndexes.append(i);
                    names.append(QLatin1Char('"') + column + QLatin1Char('"'));
                    break;
                }
            }
        }
        const QString quotedTable = QLatin1Char('"') + table + QLatin1Char('"');

        int inserted = 0, updated = 0, deleted = 0;
        const bool needsKey = !packet.deleted.isEmpty() ||
                              std::any_of(packet.records.cbegin(), packet.records.cend(),
                                          [](const DataRecord& r) { return r.status == RecordStatus::Modified; });
        const int key = packet.fieldIndex(keyField);
        if (needsKey && (key < 0 || !columns.contains(keyField, Qt::CaseInsensitive)))
            throw DovraError(QStringLiteral("Key field '%1' not found in table %2").arg(keyField, table));
        const QString keyColumn = QLatin1Char('"') + keyField + QLatin1Char('"');

        // A record read through GetChangeCds() carries its row's identity: it
        // changes that row only, and only while the row still holds the key it
        // was read with. A record without one (a dataset the caller built)
        // changes the first row holding its key, never every such row.
        const int identity = dataSet->property(kTableProperty).toString().isEmpty()
                                 ? -1
                                 : packet.fieldIndex(QLatin1String(Dovra::RowIdentityField));
        auto identityOf = [identity](const QVector<QVariant>& values) {
            return identity < 0 ? QVariant() : values.value(identity);
        };
        const QString byIdentity = QStringLiteral("rowid = ? and %1 is ?").arg(keyColumn);
        const QString byKey =
            QStringLiteral("rowid = (select rowid from %1 where %2 is ? limit 1)").arg(quotedTable, keyColumn);

        SqliteDatabase::Transaction transaction(db);
        // Deletions first, so that a record appended with the key of a deleted one survives.
        if (!packet.deleted.isEmpty()) {
            SqliteStatement removeRow(db.handle(),
                                      QStringLiteral("delete from %1 where %2").arg(quotedTable, byIdentity));
            SqliteStatement removeByKey(db.handle(), QStringLiteral("delete from %1 where %2").arg(quotedTable, byKey));
            for (const QVector<QVariant>& original : packet.deleted) {
                const QVariant row = identityOf(original);
                SqliteStatement& remove = row.isNull() ? removeByKey : removeRow;
                int p = 1;
                if (!row.isNull())
                    remove.bind(p++, row);
                remove.bind(p, original.value(key));
                while (remove.step()) {
                }
                deleted += sqlite3_changes(db.handle());
                remove.reset();
            }
        }
        if (needsKey) {
            QStringList assignments;
            for (const QString& name : std::as_const(names))
                assignments.append(name + QStringLiteral("=?"));
            const QString set =
                QStringLiteral("update %1 set %2 where ").arg(quotedTable, assignments.join(QLatin1Char(',')));
            SqliteStatement updateRow(db.handle(), set + byIdentity);
            SqliteStatement updateByKey(db.handle(), set + byKey);
            for (const DataRecord& record : packet.records) {
                if (record.status != RecordStatus::Modified)
                    continue;
                const QVariant row = identityOf(record.original);
                SqliteStatement& update = row.isNull() ? updateByKey : updateRow;
                int p = 1;
                for (const int i : std::as_const(fieldIndexes))
                    update.bind(p++, record.values.value(i));
                if (!row.isNull())
                    update.bind(p++, row);
                update.bind(p, record.original.value(key));
                while (update.step()) {
                }
                updated += sqlite3_changes(db.handle());
                update.reset();
            }
        }
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks.append(QStringLiteral("?"));
        SqliteStatement insert(db.handle(),
                               QStringLiteral("insert into %1 (%2) values (%3)")
                                   .arg(quotedTable, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const DataRecord& record : packet.records) {
            if (record.status != RecordStatus::Inserted)
                continue;
            int p = 1;
            for (const int i : std::as_const(fieldIndexes))
                insert.bind(p++, record.values.value(i));
            while (insert.step()) {
            }
            insert.reset();
            ++inserted;
        }
        transaction.commit();
        qCInfo(lcDovra) << "saved" << table << "in database" << database << ": inserted" << inserted << "updated"
                        << updated << "deleted" << deleted;
    } catch (const DovraError& e) {
        qCWarning(lcDovra) << "save of" << table << "failed:" << e.message();
        throw;
    }
    dataSet->mergeChangeLog();
}

namespace Dovra {

int activeDatabase()
{
    QMutexLocker lock(&state().mutex);
    return state().active;
}

QString databasePath(int index)
{
    return index == 0 ? DataLocation::readFile(DatabaseSchema::stoneDataFile())
                      : DataLocation::writeFile(DatabaseSchema::userDataFile());
}

void closeDatabases()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.databases[0].close();
    s.databases[1].close();
    s.lastRead = LastRead{};
}

bool stoneDataDistrustsSchema()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return s.databases[0].schemaDistrusted();
}

} // namespace Dovra
