/*
 * Writes favourites straight into the user database and reads tables back for checks. Writers open
 * the database file themselves through SqliteDatabase after the program's data access has made
 * sure it exists; readers go through the program's own query function, both on database 1.
 */
#include "FavouritesFixture.h"

#include "dovra/Dovra.h"
#include "dovra/SqliteDatabase.h"

namespace FavouritesFixture {

namespace {
// The empty query is run only for its side effect, so the file exists before it is opened
// read-write; db is returned so a call can be chained on it.
SqliteDatabase& open(SqliteDatabase& db)
{
    SetActiveDB(1);
    DataPacket none;
    GetAccessDataSetByTableName(none, "MyStone", "1=0", "*"); // creates the database when missing
    db.open(Dovra::databasePath(1), SqliteDatabase::Mode::ReadWrite);
    return db;
}
} // namespace

void insert(const QString& table, const QStringList& columns, const QVariantList& values)
{
    SqliteDatabase db;
    QStringList marks;
    // One "?" per column, so values bind by position and must match the columns in count and
    // order; columns {"A","B"} give "insert into T (A,B) values (?,?)".
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    open(db).execute(QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     values);
}

void writeStones(int count, int firstId)
{
    SqliteDatabase db;
    open(db);
    SqliteDatabase::Transaction transaction(db);
    // Writes ids firstId to firstId + count - 1; a count of zero writes nothing but still creates
    // the database.
    for (int id = firstId; id < firstId + count; ++id) {
        // Density grows with the id (id 5 gives 2.605); InsertTime is a day with a trailing space,
        // its day of month id % 28 + 1 zero-padded, so id 27 gives day 28 and id 28 wraps to day
        // 01.
        db.execute(QStringLiteral("insert into MyStone (MaterialID, MaterialName, MaterialName_CN, CountryID, "
                                  "CountryName, CountryName_en, CatalogName, CatalogName_en, Density, Pic, "
                                  "ReleaseDate, InsertTime) values (?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {id, QStringLiteral("Stone %1").arg(id), QStringLiteral("石材%1号").arg(id), 86,
                    QStringLiteral("中国"), QStringLiteral("China"), QStringLiteral("花岗岩"),
                    QStringLiteral("Granite"), 2.6 + id / 1000.0, QStringLiteral("Picture/Stone/%1B.jpg").arg(id),
                    QStringLiteral("2011-02-10 09:30:00"),
                    QStringLiteral("2024-05-%1 ").arg(id % 28 + 1, 2, 10, QLatin1Char('0'))});
    }
    transaction.commit();
}

void writeSuppliers(int count)
{
    SqliteDatabase db;
    open(db);
    SqliteDatabase::Transaction transaction(db);
    // Numbers start at 1, so supplier n carries "C<n>", "P<n>" and its own address.
    for (int n = 1; n <= count; ++n) {
        db.execute(QStringLiteral("insert into MySupplier (CompanyID, ProductID, ProductName, Name, Country, "
                                  "CountryName, Picture, companyurl, InsertTime) values (?,?,?,?,?,?,?,?,?)"),
                   {QStringLiteral("C%1").arg(n), QStringLiteral("P%1").arg(n), QStringLiteral("Slabs %1").arg(n),
                    QStringLiteral("厦门石材%1有限公司").arg(n), QStringLiteral("86"), QStringLiteral("China"),
                    QStringLiteral("Picture/Product/p%1B.jpg").arg(n),
                    QStringLiteral("http://supplier%1.example/").arg(n), QStringLiteral("2024-06-01 ")});
    }
    transaction.commit();
}

QStringList column(const QString& table, const QString& field)
{
    SetActiveDB(1);
    DataPacket data;
    // Ordering by rowid returns rows in insertion order; the table and field are pasted into the
    // SQL unquoted.
    GetAccessDataSetBySQL(data, QStringLiteral("select %1 from %2 order by rowid").arg(field, table));
    QStringList out;
    for (const DataRecord& r : data.records)
        out << r.values.value(0).toString();
    return out;
}

QStringList rows(const QString& table)
{
    SetActiveDB(1);
    DataPacket data;
    GetAccessDataSetBySQL(data, QStringLiteral("select * from %1 order by rowid").arg(table));
    QStringList out;
    for (const DataRecord& r : data.records) {
        QStringList values;
        for (const QVariant& v : r.values)
            values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace FavouritesFixture
