#include "update/StoneCatalogueCheck.h"

#include "dovra/DatabaseSchema.h"
#include "dovra/SqliteDatabase.h"

#include <QFileInfo>
#include <QHash>

#include <exception>

namespace {

struct SchemaObject
{
    QString type; // table, view, index or trigger
    QString name;
    QString sql;
};

// The named objects of a database by lower-case name (SQLite's names ignore ASCII case).
QHash<QString, SchemaObject> schemaObjects(SqliteDatabase& db)
{
    DataPacket packet;
    db.query(packet, QStringLiteral("select type, name, sql from sqlite_schema"));
    QHash<QString, SchemaObject> objects;
    for (const DataRecord& record : packet.records)
        objects.insert(
            record.values.value(1).toString().toLower(),
            {record.values.value(0).toString(), record.values.value(1).toString(), record.values.value(2).toString()});
    return objects;
}

// Compares the package's views and triggers, and the kind of each catalogue
// table, with the program's own schema; empty when they match.
QString schemaMismatch(SqliteDatabase& db, SqliteDatabase& reference)
{
    const QHash<QString, SchemaObject> package = schemaObjects(db);
    const QHash<QString, SchemaObject> expected = schemaObjects(reference);
    // Triggers first, so that the reason does not depend on the order of the names.
    for (const SchemaObject& object : package) {
        if (object.type == QLatin1String("trigger"))
            return QStringLiteral("it holds the trigger %1").arg(object.name);
    }
    for (auto it = package.cbegin(); it != package.cend(); ++it) {
        const SchemaObject& object = it.value();
        if (object.type == QLatin1String("view")) {
            const SchemaObject ours = expected.value(it.key());
            if (ours.type != QLatin1String("view") || ours.sql != object.sql)
                return QStringLiteral("%1 is a view the program does not define").arg(object.name);
        }
    }
    for (const QString& table : DatabaseSchema::stoneTables()) {
        const SchemaObject ours = expected.value(table.toLower());
        const SchemaObject theirs = package.value(table.toLower());
        if (theirs.type.isEmpty())
            return QStringLiteral("the table %1 is missing").arg(table);
        if (theirs.type != ours.type)
            return QStringLiteral("%1 is a %2, not a %3").arg(table, theirs.type, ours.type);
        // A virtual table runs its module's code on every read.
        const bool isVirtual = theirs.sql.startsWith(QLatin1String("create virtual"), Qt::CaseInsensitive);
        if (ours.type == QLatin1String("table") && isVirtual)
            return QStringLiteral("%1 is a virtual table").arg(table);
    }
    return {};
}

} // namespace

namespace StoneCatalogueCheck {

qint64 countStones(const QString& path, QString* why, const std::atomic_bool* cancel)
{
    auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return qint64(-1);
    };
    if (!QFileInfo(path).isFile())
        return refuse(QStringLiteral("there is no such file"));
    try {
        SqliteDatabase db;
        db.open(path, SqliteDatabase::Mode::ReadOnly);
        db.distrustSchema();
        // A damaged or hostile file may keep SQLite busy for long: a cancelled
        // download interrupts the check at its next steps.
        db.cancelWhen(cancel);
        const QString integrity = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (integrity != QLatin1String("ok"))
            return refuse(QStringLiteral("the database is damaged (%1)").arg(integrity));
        // The catalogue as this program builds it, to compare the file with.
        SqliteDatabase reference;
        reference.open(QStringLiteral(":memory:"), SqliteDatabase::Mode::ReadWriteCreate);
        DatabaseSchema::createStoneTables(reference);
        const QString mismatch = schemaMismatch(db, reference);
        if (!mismatch.isEmpty())
            return refuse(mismatch);
        for (const QString& table : DatabaseSchema::stoneTables()) {
            const QStringList present = db.tableColumns(table);
            if (present.isEmpty())
                return refuse(QStringLiteral("the table %1 is missing").arg(table));
            for (const QString& column : reference.tableColumns(table)) {
                if (!present.contains(column, Qt::CaseInsensitive))
                    return refuse(QStringLiteral("the column %1 of %2 is missing").arg(column, table));
            }
        }
        return db.scalar(QStringLiteral("SELECT count(*) FROM StoneInfo_View")).toLongLong();
    } catch (const std::exception& e) {
        if (cancel && cancel->load())
            return refuse(QStringLiteral("the check was cancelled"));
        return refuse(QString::fromUtf8(e.what()));
    }
}

} // namespace StoneCatalogueCheck
