#include "update/StoneCatalogueCheck.h"

#include "dovra/DatabaseSchema.h"
#include "dovra/SqliteDatabase.h"

#include <QFileInfo>

#include <exception>

namespace StoneCatalogueCheck {

qint64 countStones(const QString& path, QString* why)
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
        const QString integrity = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (integrity != QLatin1String("ok"))
            return refuse(QStringLiteral("the database is damaged (%1)").arg(integrity));
        // The catalogue as this program builds it, to compare the file with.
        SqliteDatabase reference;
        reference.open(QStringLiteral(":memory:"), SqliteDatabase::Mode::ReadWriteCreate);
        DatabaseSchema::createStoneTables(reference);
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
        return refuse(QString::fromUtf8(e.what()));
    }
}

} // namespace StoneCatalogueCheck
