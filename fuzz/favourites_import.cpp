// The favourites import: a comma-separated file the user picks is checked
// and added to a favourites table of the user database (in a temporary
// program folder). The first input byte picks the table, the rest is the
// file. Afterwards the table must have grown by exactly the rows reported
// as added; they are removed again for the next input.

#include "FuzzSupport.h"

#include "dovra/Dovra.h"
#include "dovra/SqliteDatabase.h"
#include "favourites/FavouritesImport.h"
#include "platform/Exception.h"
#include "platform/ProgramFolder.h"

#include <QTemporaryDir>

namespace {

SqliteDatabase& database()
{
    static SqliteDatabase db;
    return db;
}

int rowCount(const QString& table)
{
    DataPacket packet;
    database().query(packet, QStringLiteral("select count(*) from %1").arg(table));
    return packet.records.value(0).values.value(0).toInt();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::application<QCoreApplication>();
    static QTemporaryDir folder; // lives for the run; removed at exit
    if (!folder.isValid())
        qFatal("no temporary folder");
    ProgramFolder::setOverride(folder.path());
    SetActiveDB(1);
    DataPacket none;
    GetAccessDataSetByTableName(none, QStringLiteral("MyStone"), QStringLiteral("1=0"), QStringLiteral("*"));
    database().open(Dovra::databasePath(1), SqliteDatabase::Mode::ReadWrite);
    // A favourite of each table already there, so that keys can repeat one.
    database().execute(QStringLiteral("insert into MyStone (MaterialID, MaterialName) values (1, 'Stone 1')"));
    database().execute(QStringLiteral("insert into MySupplier (CompanyID, ProductID) values ('C1', 'P1')"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const FavouritesTable table = (data[0] & 1) ? FavouritesTable::suppliers() : FavouritesTable::stones();
    const int before = rowCount(table.table);
    int added = 0;
    try {
        added = FavouritesImport::run(table, Fuzz::bytes(data + 1, size - 1)).added;
    } catch (const Exception&) {
    }
    const int after = rowCount(table.table);
    if (after - before != added)
        qFatal("%d rows reported as added, %d written", added, after - before);
    database().execute(QStringLiteral("delete from %1 where rowid > (select min(rowid) from %1)").arg(table.table));
    return 0;
}
