/*
 * Tests the edit path of the user database, number 1: a table read, GetChangeCds for a change
 * dataset over that read, then append, edit or delete by 1-based record number, post, and
 * SaveDataSet with a key field name, followed by a read back to check the rows. init writes the
 * stone fixture as database 0 and gives each test a fresh program folder, so database 1 only
 * exists once a test reads it. A change set numbers its records after the last read made, which is
 * why helpers such as materialIds are sometimes called only for their read. Later tests write
 * duplicate, NULL and empty keys straight through SqliteDatabase to show that a save deletes or
 * updates one row per record.
 */
#include "StoneFixture.h"
#include "TempProgramFolder.h"
#include "dovra/Dovra.h"
#include "dovra/SqliteDatabase.h"

#include <QtTest>

#include <memory>

// The change order of the favourites windows: read the table, take the
// change dataset, append or delete by record number, save, read back.
class TestDovraChanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void userDatabaseStartsEmpty();
    void appendStoneThenReadBack();
    void deleteByRecordNumber_data();
    void deleteByRecordNumber();
    void secondChangeSetUsesTheSameRead();
    void supplierKeys();
    void changedRecordIsUpdated();
    void failedSaveWritesNothing();
    void stoneDataCannotBeSaved();
    void changeSetNeedsARead();
    void deleteTouchesOnlyItsRow_data();
    void deleteTouchesOnlyItsRow();
    void updateTouchesOnlyItsRow();
    void callerBuiltDataSetDeletesOneRow();
    void reusedRowIsNotDeleted();
    void changeSetCarriesRowIdentity();

private:
    // Fresh temporary program folder for each test; init creates it and cleanup drops it after the
    // databases are closed.
    std::unique_ptr<TempProgramFolder> m_folder;
};

namespace {

// Reads all of MyStone from the user database and returns its MaterialID values as text in the
// order the read gives them. Besides the check, this read is what the next GetChangeCds call
// numbers its records from.
QStringList materialIds()
{
    SetActiveDB(1);
    DataPacket data;
    GetAccessDataSetByTableName(data, "MyStone", QString(), "*");
    QStringList ids;
    const int field = data.fieldIndex("MaterialID");
    for (const DataRecord& r : data.records)
        ids.append(r.values.value(field).toString());
    return ids;
}

// Appends stones the way the catalogue does: read, change set, append, post, save.
void addStone(int id, const QString& name)
{
    SetActiveDB(1);
    DataPacket data;
    GetAccessDataSetByTableName(data, "MyStone", QString(), "*");
    std::unique_ptr<ClientDataSet> cds(GetChangeCds());
    cds->append();
    cds->setValue("MaterialID", id);
    cds->setValue("MaterialName", name);
    cds->setValue("MaterialName_CN", QStringLiteral("黑金沙"));
    cds->setValue("Density", 2.95);
    cds->setValue("ReleaseDate", QDateTime(QDate(2011, 2, 10), QTime(9, 30)));
    // InsertTime is given as text with a trailing blank; appendStoneThenReadBack expects the same
    // text back, blank included.
    cds->setValue("InsertTime", QStringLiteral("2024-05-06 "));
    cds->post();
    ClientDataSet* raw = cds.get();
    SaveDataSet(raw, "MaterialID");
    // SaveDataSet is handed a named pointer variable; this check holds that it still points at the
    // same dataset after the save, and the next one that no change stays pending after a good
    // save.
    QCOMPARE(raw, cds.get());
    QCOMPARE(cds->changeCount(), 0);
}

// Appends stones numbered 1 to count, named "Stone 1" and on, in one change set and one save; the
// other columns stay unset.
void addStones(int count)
{
    SetActiveDB(1);
    DataPacket data;
    GetAccessDataSetByTableName(data, "MyStone", QString(), "*");
    std::unique_ptr<ClientDataSet> cds(GetChangeCds());
    for (int i = 1; i <= count; ++i) {
        cds->append();
        cds->setValue("MaterialID", i);
        cds->setValue("MaterialName", QStringLiteral("Stone %1").arg(i));
        cds->post();
    }
    ClientDataSet* raw = cds.get();
    SaveDataSet(raw, "MaterialID");
}

} // namespace

void TestDovraChanges::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    // Only database 0 is written here; the user database is left for the library to create on its
    // first read.
    StoneFixture::write(Dovra::databasePath(0));
}

void TestDovraChanges::cleanup()
{
    // The databases are closed before the folder goes, so no file inside it is still open.
    Dovra::closeDatabases();
    m_folder.reset();
}

void TestDovraChanges::userDatabaseStartsEmpty()
{
    // Before any read the user database file does not exist; the two table reads create it with
    // both tables empty.
    QVERIFY(!QFile::exists(Dovra::databasePath(1)));
    SetActiveDB(1);
    DataPacket stones, suppliers;
    GetAccessDataSetByTableName(stones, "MyStone", QString(), "*");
    GetAccessDataSetByTableName(suppliers, "MySupplier", QString(), "*");
    QVERIFY(QFile::exists(Dovra::databasePath(1)));
    QCOMPARE(stones.records.size(), 0);
    QCOMPARE(suppliers.records.size(), 0);
    QVERIFY(stones.fieldIndex("InsertTime") >= 0);
    QVERIFY(stones.fieldIndex("Selected") >= 0);
    QVERIFY(stones.fieldIndex("FlexuralStrength_kg") >= 0);
    QStringList supplierFields;
    for (const FieldDef& f : suppliers.fields)
        supplierFields.append(f.name);
    // The supplier table's columns in their exact order, as a table read with "*" returns them.
    QCOMPARE(supplierFields, (QStringList{"CompanyID", "ProductID", "ProductName", "Name", "Country", "CountryName",
                                          "Picture", "companyurl", "Selected", "InsertTime"}));
}

void TestDovraChanges::appendStoneThenReadBack()
{
    addStone(2, QStringLiteral("Black Galaxy"));
    addStone(7, QStringLiteral("G603 Sesame White"));

    SetActiveDB(1);
    DataPacket data;
    GetAccessDataSetByTableName(data, "MyStone", QString(), "*");
    QCOMPARE(data.records.size(), 2);
    ClientDataSet read;
    read.setData(data);
    // The first record is the stone saved first, number 2; integers come back as qlonglong, and
    // the date-time set on append reads back as text in the form year-month-day
    // hours:minutes:seconds.
    QCOMPARE(read.value("MaterialID"), QVariant(qlonglong(2)));
    QCOMPARE(read.text("MaterialName"), QStringLiteral("Black Galaxy"));
    QCOMPARE(read.text("MaterialName_CN"), QStringLiteral("黑金沙"));
    QCOMPARE(read.value("Density").toDouble(), 2.95);
    QCOMPARE(read.text("ReleaseDate"), QStringLiteral("2011-02-10 09:30:00"));
    QCOMPARE(read.text("InsertTime"), QStringLiteral("2024-05-06 "));
    // Selected was never set on append, so it reads back as NULL.
    QVERIFY(read.isNull("Selected"));
    read.next();
    QCOMPARE(read.text("MaterialName"), QStringLiteral("G603 Sesame White"));
}

void TestDovraChanges::deleteByRecordNumber_data()
{
    // recNo is 1-based: 1 removes stone 1, 5 removes stone 5, and left is what must remain.
    QTest::addColumn<int>("recNo");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("first") << 1 << QStringList{"2", "3", "4", "5"};
    QTest::newRow("middle") << 3 << QStringList{"1", "2", "4", "5"};
    QTest::newRow("last") << 5 << QStringList{"1", "2", "3", "4"};
}

void TestDovraChanges::deleteByRecordNumber()
{
    QFETCH(int, recNo);
    QFETCH(QStringList, left);
    addStones(5);
    QCOMPARE(materialIds(), (QStringList{"1", "2", "3", "4", "5"}));

    // The change set numbers the records of the read made by materialIds just before, which lists
    // stones 1 to 5 in that order.
    std::unique_ptr<ClientDataSet> cds(GetChangeCds());
    cds->setRecNo(recNo);
    cds->deleteRecord();
    ClientDataSet* raw = cds.get();
    SaveDataSet(raw, "MaterialID");
    QCOMPARE(materialIds(), left);
}

void TestDovraChanges::secondChangeSetUsesTheSameRead()
{
    // Ticking the 2nd and 5th cards of the third page deletes favourites 22
    // and 25: each change set numbers the rows of the one read before them.
    addStones(30);
    // Called only for its read: both change sets below number the 30 records of this read.
    materialIds();
    for (const int recNo : {22, 25}) {
        std::unique_ptr<ClientDataSet> cds(GetChangeCds());
        // Still 30 on the second pass although stone 22 is already gone, so record 25 is stone 25,
        // not stone 26.
        QCOMPARE(cds->recordCount(), 30);
        cds->setRecNo(recNo);
        cds->deleteRecord();
        ClientDataSet* raw = cds.get();
        SaveDataSet(raw, "MaterialID");
    }
    const QStringList ids = materialIds();
    QCOMPARE(ids.size(), 28);
    QVERIFY(!ids.contains("22"));
    QVERIFY(!ids.contains("25"));
    QVERIFY(ids.contains("23"));
    QVERIFY(ids.contains("24"));
}

void TestDovraChanges::supplierKeys()
{
    SetActiveDB(1);
    DataPacket data;
    GetAccessDataSetByTableName(data, "MySupplier", QString(), "*");
    std::unique_ptr<ClientDataSet> cds(GetChangeCds());
    // Three suppliers with distinct CompanyID and ProductID P1 to P3, saved with CompanyID as the
    // key.
    const QStringList companies{"C100", "C200", "C300"};
    for (int i = 0; i < companies.size(); ++i) {
        cds->append();
        cds->setValue("CompanyID", companies[i]);
        cds->setValue("ProductID", QStringLiteral("P%1").arg(i + 1));
        cds->setValue("Name", QStringLiteral("Xiamen Stone Co. %1").arg(i + 1));
        cds->setValue("companyurl", QStringLiteral("http://example.com/%1").arg(i + 1));
        cds->post();
    }
    ClientDataSet* raw = cds.get();
    SaveDataSet(raw, "CompanyID");

    GetAccessDataSetByTableName(data, "MySupplier", QString(), "*");
    QCOMPARE(data.records.size(), 3);
    // A new change set after the fresh read; record 2 is supplier C200, and its delete is saved
    // with ProductID as key, so the key need not be the one used when the rows were added.
    cds.reset(GetChangeCds());
    cds->setRecNo(2);
    cds->deleteRecord();
    raw = cds.get();
    SaveDataSet(raw, "ProductID");

    GetAccessDataSetByTableName(data, "MySupplier", QString(), "*");
    QCOMPARE(data.records.size(), 2);
    const int company = data.fieldIndex("CompanyID");
    QCOMPARE(data.records[0].values[company].toString(), QStringLiteral("C100"));
    QCOMPARE(data.records[1].values[company].toString(), QStringLiteral("C300"));
}

void TestDovraChanges::changedRecordIsUpdated()
{
    addStones(3);
    materialIds();
    std::unique_ptr<ClientDataSet> cds(GetChangeCds());
    cds->setRecNo(2);
    cds->edit();
    cds->setValue("MaterialName", QStringLiteral("Renamed"));
    cds->post();
    ClientDataSet* raw = cds.get();
    SaveDataSet(raw, "MaterialID");

    SetActiveDB(1);
    DataPacket data;
    // Read by SQL in MaterialID order: index 1 is stone 2, the record edited, while stone 3 keeps
    // its name.
    GetAccessDataSetBySQL(data, "select MaterialName from MyStone order by MaterialID");
    QCOMPARE(data.records.size(), 3);
    QCOMPARE(data.records[1].values[0].toString(), QStringLiteral("Renamed"));
    QCOMPARE(data.records[2].values[0].toString(), QStringLiteral("Stone 3"));
}

void TestDovraChanges::failedSaveWritesNothing()
{
    addStones(2);
    {
        // A rule of the table refuses one of the records: the whole save is undone.
        SqliteDatabase db;
        // The trigger is made through a connection of its own, closed at the end of the block
        // before the save.
        db.open(Dovra::databasePath(1), SqliteDatabase::Mode::ReadWrite);
        db.exec("create trigger refuse before insert on MyStone when new.MaterialName = 'refused' "
                "begin select raise(abort, 'stone refused by rule'); end;");
    }
    materialIds();
    // Pending from here: one delete of stone 1 and two appends, both with MaterialID 9, the second
    // of which the trigger rejects.
    std::unique_ptr<ClientDataSet> cds(GetChangeCds());
    cds->setRecNo(1);
    cds->deleteRecord();
    for (const char* name : {"accepted", "refused"}) {
        cds->append();
        cds->setValue("MaterialID", 9);
        cds->setValue("MaterialName", QString::fromLatin1(name));
        cds->post();
    }
    ClientDataSet* raw = cds.get();
    try {
        SaveDataSet(raw, "MaterialID");
        QFAIL("the save went through");
    } catch (const DovraError& e) {
        QVERIFY2(e.message().contains("stone refused by rule"), qPrintable(e.message()));
    }
    QCOMPARE(cds->changeCount(), 3); // still pending: the caller may retry
    // Stone 1 is still there, so the delete that came before the refused insert was rolled back
    // with it.
    QCOMPARE(materialIds(), (QStringList{"1", "2"}));
}

void TestDovraChanges::stoneDataCannotBeSaved()
{
    // Database 0 is the stone fixture; the change set below deletes its current record.
    SetActiveDB(0);
    DataPacket data;
    GetAccessDataSetByTableName(data, "Sys_Country", QString(), "*");
    std::unique_ptr<ClientDataSet> cds(GetChangeCds());
    cds->deleteRecord();
    ClientDataSet* raw = cds.get();
    try {
        SaveDataSet(raw, "CountryID");
        QFAIL("the stone data was changed");
    } catch (const DovraError& e) {
        QVERIFY2(e.message().contains("readonly"), qPrintable(e.message()));
    }
    GetAccessDataSetByTableName(data, "Sys_Country", QString(), "*");
    // All 7 countries remain after the refused save.
    QCOMPARE(data.records.size(), 7);
}

void TestDovraChanges::changeSetNeedsARead()
{
    // No read has been made in this test yet, so there is no read for a change set to be built
    // from and GetChangeCds throws.
    QVERIFY_THROWS_EXCEPTION(DovraError, GetChangeCds());
    ClientDataSet* none = nullptr;
    // A null dataset is refused with a DovraError as well.
    QVERIFY_THROWS_EXCEPTION(DovraError, SaveDataSet(none, "MaterialID"));
    // A key the table does not have is refused before anything is written.
    addStones(1);
    materialIds();
    std::unique_ptr<ClientDataSet> cds(GetChangeCds());
    cds->deleteRecord();
    ClientDataSet* raw = cds.get();
    QVERIFY_THROWS_EXCEPTION(DovraError, SaveDataSet(raw, "NoSuchKey"));
    // Stone 1 still reads back after the save with the unknown key was refused.
    QCOMPARE(materialIds(), QStringList{"1"});
}

namespace {

// Rows written straight into the user database, duplicates and NULLs included,
// as an older program or an import from elsewhere may have left them.
void writeSupplierRows(const QList<QVariantList>& rows)
{
    SetActiveDB(1);
    DataPacket none;
    GetAccessDataSetByTableName(none, "MySupplier", QString(), "*"); // creates the database
    SqliteDatabase db;
    db.open(Dovra::databasePath(1), SqliteDatabase::Mode::ReadWrite);
    // Values bind in order to CompanyID, ProductID and Name, so a NULL or empty QVariant lands in
    // ProductID as given.
    for (const QVariantList& row : rows)
        db.execute("insert into MySupplier (CompanyID, ProductID, Name) values (?, ?, ?)", row);
}

// Names of all suppliers in rowid order, which for rows written by writeSupplierRows is the order
// they were inserted.
QStringList supplierNames()
{
    SetActiveDB(1);
    DataPacket data;
    GetAccessDataSetBySQL(data, "select Name from MySupplier order by rowid");
    QStringList names;
    for (const DataRecord& r : data.records)
        names.append(r.values.value(0).toString());
    return names;
}

} // namespace

void TestDovraChanges::deleteTouchesOnlyItsRow_data()
{
    // Each row gives the key shared by the first three suppliers, the record to delete and the
    // names left; a NULL key and an empty key are kept apart, so record 1 with a NULL key removes
    // a and record 3 with an empty key removes c.
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("key held by three rows, second deleted") << QVariant("P7") << 2 << QStringList{"a", "c", "d"};
    QTest::newRow("key held by three rows, last deleted") << QVariant("P7") << 3 << QStringList{"a", "b", "d"};
    QTest::newRow("NULL key") << QVariant() << 1 << QStringList{"b", "c", "d"};
    QTest::newRow("empty key") << QVariant("") << 3 << QStringList{"a", "b", "d"};
}

void TestDovraChanges::deleteTouchesOnlyItsRow()
{
    QFETCH(QVariant, key);
    QFETCH(int, recNo);
    QFETCH(QStringList, left);
    // Three rows share the key; a fourth holds another one.
    writeSupplierRows({{"C1", key, "a"}, {"C2", key, "b"}, {"C3", key, "c"}, {"C4", "P9", "d"}});

    SetActiveDB(1);
    DataPacket data;
    GetAccessDataSetByTableName(data, "MySupplier", QString(), "*");
    std::unique_ptr<ClientDataSet> cds(GetChangeCds());
    cds->setRecNo(recNo);
    cds->deleteRecord();
    ClientDataSet* raw = cds.get();
    SaveDataSet(raw, "ProductID");
    QCOMPARE(supplierNames(), left);
}

void TestDovraChanges::updateTouchesOnlyItsRow()
{
    // Records 2 and 4 are edited: one shares P7 with record 1, the other shares a NULL ProductID
    // with record 3, and only the edited rows turn upper case.
    writeSupplierRows({{"C1", "P7", "a"}, {"C2", "P7", "b"}, {"C3", QVariant(), "c"}, {"C4", QVariant(), "d"}});
    SetActiveDB(1);
    DataPacket data;
    GetAccessDataSetByTableName(data, "MySupplier", QString(), "*");
    std::unique_ptr<ClientDataSet> cds(GetChangeCds());
    for (const int recNo : {2, 4}) {
        cds->setRecNo(recNo);
        cds->edit();
        cds->setValue("Name", cds->text("Name").toUpper());
        cds->post();
    }
    ClientDataSet* raw = cds.get();
    SaveDataSet(raw, "ProductID");
    QCOMPARE(supplierNames(), (QStringList{"a", "B", "c", "D"}));
}

void TestDovraChanges::callerBuiltDataSetDeletesOneRow()
{
    // A dataset the caller built has no row identities: it still deletes one
    // row per deleted record, the first holding the key.
    writeSupplierRows({{"C1", "P7", "a"}, {"C2", "P7", "b"}, {"C3", "P8", "c"}});
    SetActiveDB(1);
    DataPacket data;
    GetAccessDataSetByTableName(data, "MySupplier", QString(), "*");
    // Built by the caller from the packet, so it has only the table's columns and no row identity
    // field.
    ClientDataSet own;
    own.setData(data); // the visible columns only
    QCOMPARE(own.recordCount(), 3);
    own.setRecNo(2);
    own.deleteRecord();
    ClientDataSet* raw = &own;
    SaveDataSet(raw, "ProductID");
    // Record 2 was b, yet a is gone: without row identities the delete hits the first row holding
    // P7.
    QCOMPARE(supplierNames(), (QStringList{"b", "c"}));
}

void TestDovraChanges::reusedRowIsNotDeleted()
{
    // The change set was read before the last row was deleted and its rowid
    // given to a new favourite: deleting the old record leaves the new one.
    addStones(3);
    // The stale change set numbers the three stones of this read; its record 3 is stone 3, the
    // third row inserted.
    materialIds();
    std::unique_ptr<ClientDataSet> stale(GetChangeCds());
    {
        SqliteDatabase db;
        db.open(Dovra::databasePath(1), SqliteDatabase::Mode::ReadWrite);
        db.execute("delete from MyStone where MaterialID = 3");
        db.execute("insert into MyStone (MaterialID, MaterialName) values (99, 'New')");
        // Confirms the new row really took rowid 3, the rowid of the stale record 3, so the reuse
        // case is the one exercised.
        QCOMPARE(db.scalar("select rowid from MyStone where MaterialID = 99").toLongLong(), 3);
    }
    stale->setRecNo(3);
    stale->deleteRecord();
    ClientDataSet* raw = stale.get();
    SaveDataSet(raw, "MaterialID");
    // Stone 99 survives: a matching rowid alone is not enough for the stale record to delete a
    // row.
    QCOMPARE(materialIds(), (QStringList{"1", "2", "99"}));
}

void TestDovraChanges::changeSetCarriesRowIdentity()
{
    addStones(2);
    SetActiveDB(1);
    DataPacket data;
    // Read with a condition, so the packet and the change set hold only stone 2.
    GetAccessDataSetByTableName(data, "MyStone", "MaterialID = 2", "*");
    QCOMPARE(data.fieldIndex(Dovra::RowIdentityField), -1); // the caller sees the table's columns
    std::unique_ptr<ClientDataSet> cds(GetChangeCds());
    // The change set adds the row identity as one extra field at the end; for stone 2, the second
    // row inserted, it is 2.
    QCOMPARE(cds->fieldCount(), data.fields.size() + 1);
    QCOMPARE(cds->fieldDefs().last().name, QString(Dovra::RowIdentityField));
    QCOMPARE(cds->value(Dovra::RowIdentityField).toLongLong(), 2);
    // Appended records get their identity from the table, not from the field.
    cds->append();
    cds->setValue("MaterialID", 3);
    // Setting identity 1 on an appended record does not overwrite stone 1: the save inserts a new
    // row and stone 1 stays in the list.
    cds->setValue(Dovra::RowIdentityField, 1);
    cds->post();
    ClientDataSet* raw = cds.get();
    SaveDataSet(raw, "MaterialID");
    QCOMPARE(materialIds(), (QStringList{"1", "2", "3"}));
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDovraChanges)
#include "TestDovraChanges.moc"
