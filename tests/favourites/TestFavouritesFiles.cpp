/*
 * Tests the favourites' removal, export, import and supplier-text classes against a real user
 * database inside a temporary program folder that init creates for each test and cleanup drops
 * after closing the databases. FavouritesFixture helpers fill MyStone and MySupplier and read them
 * back as text, while readTable loads a whole table through LocalDb into the DataPacket that
 * FavouritesExport turns into comma-separated bytes. Import tests often export, close the
 * databases, create a second TempProgramFolder whose empty database the helpers then use, and
 * import there, so rows must come back equal to those exported. Failed deletions and malformed
 * files must leave the table as it was, and a child process killed while saving must leave either
 * none or all of its rows. The last group checks SupplierAddress::resolve and
 * SupplierCountry::portable on single strings.
 */
#include "FavouritesFixture.h"
#include "TempProgramFolder.h"

#include "dovra/Dovra.h"
#include "dovra/SqliteDatabase.h"
#include "favourites/CsvReader.h"
#include "favourites/FavouritesExport.h"
#include "favourites/FavouritesImport.h"
#include "favourites/FavouritesRemoval.h"
#include "favourites/SupplierAddress.h"
#include "favourites/SupplierCountry.h"
#include "localdb/LocalDb.h"
#include "platform/DataLocation.h"

#include <QProcess>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace FavouritesFixture;

// The favourites' plain classes on a prepared user database: deleting by key,
// writing the lists to a file and reading them back, supplier addresses.
class TestFavouritesFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void removeByKeys_data();
    void removeByKeys();
    void removeAfterAnotherTableWasRead();
    void removeFailureDeletesNothing();

    void exportThenImportIntoEmptyDatabase_data();
    void exportThenImportIntoEmptyDatabase();
    void importTwiceAddsNothing();
    void formulaTextsSurviveExportAndImport();
    void brokenQuoteAddsNothing();
    void malformedFileAddsNothing_data();
    void malformedFileAddsNothing();
    void skippedAndRefused();
    void insertTimeAndTicksOnImport();
    void exportToUnwritablePlace();
    void importOfMissingFile();
    void importKilledMidway();
    void supplierCountryNeverALocalPath();
    void oldFileWithFlagPathsImports();

    void supplierAddress_data();
    void supplierAddress();
    void supplierCountry_data();
    void supplierCountry();

private:
    DataPacket readTable(const QString& table);
    // A fresh temporary program folder for each test function; besides holding the database, its
    // file and write calls place test files there.
    std::unique_ptr<TempProgramFolder> m_folder;
};

void TestFavouritesFiles::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
}

// The databases are closed before the folder is reset, so no connection is left open on it.
void TestFavouritesFiles::cleanup()
{
    Dovra::closeDatabases();
    m_folder.reset();
}

// Reads every row of a table from the user database into a ClientDataSet and returns its data, the
// form FavouritesExport takes; removeAfterAnotherTableWasRead also uses it only to change which
// table was read last.
DataPacket TestFavouritesFiles::readTable(const QString& table)
{
    ClientDataSet rows;
    LocalDb::readTable(LocalDb::UserData, rows, SqlSelect(table));
    return rows.data();
}

// ---------------------------------------------------------------- deleting

void TestFavouritesFiles::removeByKeys_data()
{
    QTest::addColumn<QVariantList>("keys");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QStringList>("left");
    // Stones 1..6, and 3 twice (a second row holding the key).
    QTest::newRow("two keys") << QVariantList{2, 5} << 2 << QStringList{"1", "3", "4", "6", "3"};
    QTest::newRow("one of two rows of a key") << QVariantList{3} << 1 << QStringList{"1", "2", "4", "5", "6", "3"};
    // Listing a key twice deletes two rows: each listed key removes one row, as the row above
    // shows with a single 3.
    QTest::newRow("both rows of a key") << QVariantList{3, 3} << 2 << QStringList{"1", "2", "4", "5", "6"};
    // The text "4" matches the stored key 4.
    QTest::newRow("key as text") << QVariantList{"4"} << 1 << QStringList{"1", "2", "3", "5", "6", "3"};
    // Key 9 matches no row and is not counted, so only one row goes.
    QTest::newRow("key no row holds") << QVariantList{9, 1} << 1 << QStringList{"2", "3", "4", "5", "6", "3"};
    // An empty key list deletes nothing and returns 0.
    QTest::newRow("no keys") << QVariantList{} << 0 << QStringList{"1", "2", "3", "4", "5", "6", "3"};
}

void TestFavouritesFiles::removeByKeys()
{
    QFETCH(QVariantList, keys);
    QFETCH(int, deleted);
    QFETCH(QStringList, left);
    writeStones(6);
    writeStones(1, 3);
    // remove returns how many rows it deleted.
    QCOMPARE(FavouritesRemoval::remove(FavouritesTable::stones(), keys), deleted);
    QCOMPARE(column("MyStone", "MaterialID"), left);
}

void TestFavouritesFiles::removeAfterAnotherTableWasRead()
{
    // The stone list was read, then a product window saved a supplier (reading
    // MySupplier last): deleting stones still deletes stones, by their keys.
    writeStones(30);
    writeSuppliers(3);
    readTable("MyStone");
    readTable("MySupplier");
    // Only 22 and 25 go; the neighbours checked below show that no other stone was taken with
    // them.
    QCOMPARE(FavouritesRemoval::remove(FavouritesTable::stones(), {22, 25}), 2);
    const QStringList stones = column("MyStone", "MaterialID");
    QCOMPARE(stones.size(), 28);
    QVERIFY(!stones.contains("22") && !stones.contains("25"));
    QVERIFY(stones.contains("21") && stones.contains("23") && stones.contains("24") && stones.contains("26"));
    QCOMPARE(column("MySupplier", "CompanyID"), (QStringList{"C1", "C2", "C3"}));

    // Suppliers are deleted by product, whatever was read before.
    readTable("MyStone");
    // The lower-case "p2" deletes product P2, leaving P1 and P3 and every stone.
    QCOMPARE(FavouritesRemoval::remove(FavouritesTable::suppliers(), {"p2"}), 1);
    QCOMPARE(column("MySupplier", "ProductID"), (QStringList{"P1", "P3"}));
    QCOMPARE(column("MyStone", "MaterialID").size(), 28);
}

// The trigger aborts any delete of stone 4, so deleting 2 and 4 together must fail, and the final
// check shows stone 2 survives as well: the deletion is all or nothing.
void TestFavouritesFiles::removeFailureDeletesNothing()
{
    writeStones(5);
    {
        SqliteDatabase db;
        // The database is opened directly, outside LocalDb, only to add the trigger.
        db.open(Dovra::databasePath(1), SqliteDatabase::Mode::ReadWrite);
        db.exec("create trigger keep before delete on MyStone when old.MaterialID = 4 "
                "begin select raise(abort, 'stone 4 is kept'); end;");
    }
    try {
        FavouritesRemoval::remove(FavouritesTable::stones(), {2, 4});
        QFAIL("the failed deletion was not reported");
    } catch (const Exception& e) {
        // The trigger's own message must reach the thrown Exception.
        QVERIFY2(e.message().contains("stone 4 is kept"), qPrintable(e.message()));
    }
    QCOMPARE(column("MyStone", "MaterialID"), (QStringList{"1", "2", "3", "4", "5"}));
}

// ---------------------------------------------------------------- files

void TestFavouritesFiles::exportThenImportIntoEmptyDatabase_data()
{
    QTest::addColumn<bool>("stones");
    QTest::newRow("My Stones") << true;
    QTest::newRow("My Suppliers") << false;
}

void TestFavouritesFiles::exportThenImportIntoEmptyDatabase()
{
    QFETCH(bool, stones);
    const FavouritesTable table = stones ? FavouritesTable::stones() : FavouritesTable::suppliers();
    if (stones) {
        // Twelve plain stones plus, below, one row with quotes, a comma, Chinese text, a CRLF, an
        // empty text and a density that is not exactly 0.3.
        writeStones(12);
        // Texts a file format can trip over.
        insert("MyStone",
               {"MaterialID", "MaterialName", "MaterialName_CN", "intro", "Synonyms", "Density", "InsertTime"},
               {40, "Nero \"Marquina\", polished", QStringLiteral("黑金沙，抛光"), "first line\r\nsecond line",
                QString(""), 0.1 + 0.2, "2024-05-06 "});
    } else {
        // The supplier row holds blanks around, quotes, Chinese text and an empty address.
        writeSuppliers(12);
        insert("MySupplier", {"CompanyID", "ProductID", "Name", "companyurl", "InsertTime"},
               {"C40", "P40", QStringLiteral(" 泉州 \"石业\" "), QString(""), "2024-05-06 "});
    }
    // The rows as text before export, to compare with what the second folder holds after the
    // import.
    const QStringList before = rows(table.table);
    const QString file = m_folder->file("favourites.csv");
    FavouritesExport::writeFile(file, readTable(table.table));

    // Another user's empty program folder.
    Dovra::closeDatabases();
    TempProgramFolder other;
    QVERIFY(rows(table.table).isEmpty());
    const FavouritesImport::Result result = FavouritesImport::runFile(table, file);
    // 13 is the twelve written rows plus the one inserted row; an empty database skips and refuses
    // none.
    QCOMPARE(result.added, 13);
    QCOMPARE(result.skipped, 0);
    QVERIFY(result.refused.isEmpty());
    QCOMPARE(rows(table.table), before);
    // The second folder's databases are closed before it goes out of scope.
    Dovra::closeDatabases();
}

void TestFavouritesFiles::importTwiceAddsNothing()
{
    writeSuppliers(4);
    // toCsv gives the bytes without a file; run imports bytes, whereas runFile reads a path.
    const QByteArray file = FavouritesExport::toCsv(readTable("MySupplier"));
    Dovra::closeDatabases();
    TempProgramFolder other;
    writeSuppliers(1); // C1 is there already
    FavouritesImport::Result first = FavouritesImport::run(FavouritesTable::suppliers(), file);
    // C1 already exists here, so one of the four rows is skipped and three are added.
    QCOMPARE(first.added, 3);
    QCOMPARE(first.skipped, 1);
    const QStringList after = rows("MySupplier");
    // Importing the same bytes again adds nothing and skips all four, leaving the table as it was,
    // four rows.
    FavouritesImport::Result second = FavouritesImport::run(FavouritesTable::suppliers(), file);
    QCOMPARE(second.added, 0);
    QCOMPARE(second.skipped, 4);
    QVERIFY(second.refused.isEmpty());
    QCOMPARE(rows("MySupplier"), after);
    QCOMPARE(after.size(), 4);
    Dovra::closeDatabases();
}

// Texts a spreadsheet program would run as formulas are exported behind an
// apostrophe and imported without it.
void TestFavouritesFiles::formulaTextsSurviveExportAndImport()
{
    // MaterialName begins with "=", the Chinese name already begins with an apostrophe before "@",
    // the intro with "+", and the density is negative, so every escape case passes through one
    // row.
    insert("MyStone", {"MaterialID", "MaterialName", "MaterialName_CN", "intro", "Density", "InsertTime"},
           {41, "=HYPERLINK(\"http://example.invalid\",\"Nero\")", "'@cmd", "+1 polished", -2.5, "2024-05-06 "});
    const QStringList before = rows("MyStone");
    const QByteArray file = FavouritesExport::toCsv(readTable("MyStone"));
    QVERIFY2(file.contains("\"'=HYPERLINK("), file.constData());
    // The text that already had one apostrophe is written with two.
    QVERIFY2(file.contains(",''@cmd,"), file.constData());
    QVERIFY2(file.contains(",'+1 polished,"), file.constData());
    // The negative number is escaped too, since it begins with "-".
    QVERIFY2(file.contains(",'-2.5,"), file.constData());

    Dovra::closeDatabases();
    TempProgramFolder other;
    QCOMPARE(FavouritesImport::run(FavouritesTable::stones(), file).added, 1);
    QCOMPARE(rows("MyStone"), before);
    // After import the stored apostrophe of '@cmd is kept and only the added one is gone.
    QCOMPARE(column("MyStone", "MaterialName_CN"), QStringList{"'@cmd"});
    QCOMPARE(column("MyStone", "Density"), QStringList{"-2.5"});
    Dovra::closeDatabases();
}

void TestFavouritesFiles::brokenQuoteAddsNothing()
{
    writeStones(2);
    const QStringList before = rows("MyStone");
    const QByteArray file = "\xEF\xBB\xBFMaterialID,MaterialName,InsertTime\r\n"
                            "3,Stone 3,2024-01-01 \r\n"
                            "4,\"Stone, four\",2024-01-01 \r\n"
                            "5,\"Stone 5,2024-01-01 \r\n"
                            "6,Stone 6,2024-01-01 \r\n";
    try {
        FavouritesImport::run(FavouritesTable::stones(), file);
        QFAIL("a file with a broken quote was imported");
    } catch (const CsvError& e) {
        QCOMPARE(e.line(), 4);
        QVERIFY2(e.message().startsWith("Line 4: "), qPrintable(e.message()));
    }
    QCOMPARE(rows("MyStone"), before);
}

void TestFavouritesFiles::malformedFileAddsNothing_data()
{
    // Each row gives bytes, the line the CsvError must name and its fault text.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("fault");
    QTest::newRow("empty file") << QByteArray("\xEF\xBB\xBF") << 1 << "the file is empty";
    QTest::newRow("unknown column") << QByteArray("MaterialID,Price\r\n3,12\r\n") << 1
                                    << "the column \"Price\" is not one of this list";
    // This column name is refused like any other that is not in the list.
    QTest::newRow("row identity is no column")
        << QByteArray("MaterialID,DovraRowID\r\n3,1\r\n") << 1 << "the column \"DovraRowID\" is not one of this list";
    QTest::newRow("no key column") << QByteArray("MaterialName\r\nStone 3\r\n") << 1
                                   << "there is no column \"MaterialID\"";
    // Column names are compared without regard to case, so "materialid" repeats MaterialID.
    QTest::newRow("column twice") << QByteArray("MaterialID,materialid\r\n3,3\r\n") << 1
                                  << "the column \"materialid\" appears twice";
    QTest::newRow("too many fields") << QByteArray("MaterialID,MaterialName\r\n3,a\r\n4,b,c\r\n5,d\r\n") << 3
                                     << "3 fields where the header names 2";
    QTest::newRow("too few fields") << QByteArray("MaterialID,MaterialName\r\n3,a\r\n4,b\r\n5\r\n") << 4
                                    << "1 fields where the header names 2";
    QTest::newRow("not UTF-8") << QByteArray("MaterialID,MaterialName\r\n3,M\xE1rmol\r\n") << 2
                               << "the text is not UTF-8";
    // Millions of empty fields on one line: refused with its line, once one field too many is read.
    const QByteArray commas(4 * 1024 * 1024, ',');
    QTest::newRow("header of commas") << commas << 1 << "a column without a name";
    QTest::newRow("named header, then commas") << QByteArray("MaterialID,MaterialName,") + commas + "\r\n3,a\r\n"
                                               << 1 << "a column without a name";
    QTest::newRow("record of commas") << QByteArray("MaterialID,MaterialName\r\n3,a\r\n4") + commas + "\r\n5,b\r\n"
                                      << 3 << "more than 3 fields where the header names 2";
}

void TestFavouritesFiles::malformedFileAddsNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(QString, fault);
    // Two stones are written first so that "adds nothing" means these two are still there, alone.
    writeStones(2);
    const QStringList before = rows("MyStone");
    try {
        FavouritesImport::run(FavouritesTable::stones(), content);
        QFAIL("a malformed file was imported");
    } catch (const CsvError& e) {
        QCOMPARE(e.line(), line);
        QCOMPARE(e.fault(), fault);
    }
    QCOMPARE(rows("MyStone"), before);
}

void TestFavouritesFiles::skippedAndRefused()
{
    writeSuppliers(2);
    const QByteArray file = "CompanyID,ProductID,Name\r\n"
                            "c1,P9,already there in other letter case\r\n"
                            "C7,P7,new\r\n"
                            ",P8,no company\r\n"
                            "\"  \",P8,blank company\r\n"
                            "C7,P70,twice in the file\r\n"
                            "C8,P8,new too\r\n";
    const FavouritesImport::Result result = FavouritesImport::run(FavouritesTable::suppliers(), file);
    QCOMPARE(result.added, 2);
    QCOMPARE(result.skipped, 2);
    QCOMPARE(result.refused.size(), 2);
    QCOMPARE(result.refused[0].line, 4);
    QCOMPARE(result.refused[1].line, 5);
    QCOMPARE(result.refused[0].reason, QStringLiteral("no CompanyID"));
    // mid(2) passes over the two suppliers written first.
    QCOMPARE(column("MySupplier", "Name").mid(2), (QStringList{"new", "new too"}));

    // A value its column cannot hold refuses the row, not the file.
    const QByteArray stones = "MaterialID,MaterialName,Density\r\n"
                              "abc,letters for a number,2.6\r\n"
                              "3,a density in words,heavy\r\n"
                              "4,fine,2.7\r\n";
    const FavouritesImport::Result second = FavouritesImport::run(FavouritesTable::stones(), stones);
    QCOMPARE(second.added, 1);
    QCOMPARE(second.refused.size(), 2);
    QCOMPARE(second.refused[0].line, 2);
    QVERIFY2(second.refused[0].reason.contains("abc"), qPrintable(second.refused[0].reason));
    QCOMPARE(second.refused[1].line, 3);
    QCOMPARE(column("MyStone", "MaterialName"), QStringList{"fine"});
}

void TestFavouritesFiles::insertTimeAndTicksOnImport()
{
    // Row 1 brings an InsertTime and row 2 an empty one; both rows tick Selected.
    const QByteArray file = "MaterialID,Selected,InsertTime\r\n"
                            "1,1,2020-01-02 \r\n"
                            "2,1,\r\n";
    QCOMPARE(FavouritesImport::run(FavouritesTable::stones(), file).added, 2);
    // An empty InsertTime becomes today's date, written in the same form with its trailing blank.
    QCOMPARE(column("MyStone", "InsertTime"),
             (QStringList{"2020-01-02 ", QDate::currentDate().toString("yyyy-MM-dd ")}));
    QCOMPARE(column("MyStone", "Selected"), (QStringList{"", ""})); // ticks are never taken over
}

// The subfolder does not exist, so writing must throw and leave no file behind.
void TestFavouritesFiles::exportToUnwritablePlace()
{
    writeStones(3);
    const QString file = m_folder->file("no such folder/stones.csv");
    QVERIFY_THROWS_EXCEPTION(Exception, FavouritesExport::writeFile(file, readTable("MyStone")));
    QVERIFY(!QFile::exists(file));
}

void TestFavouritesFiles::importOfMissingFile()
{
    try {
        FavouritesImport::runFile(FavouritesTable::stones(), m_folder->file("missing.csv"));
        QFAIL("a missing file was imported");
    } catch (const Exception& e) {
        // The error must name the file that was asked for.
        QVERIFY2(e.message().contains("missing.csv"), qPrintable(e.message()));
    }
}

void TestFavouritesFiles::importKilledMidway()
{
    // A large file, so that writing it takes long enough to be cut short.
    const int count = 8000;
    QByteArray content = "MaterialID,MaterialName,intro\r\n";
    const QByteArray filler(1000, 'x');
    for (int id = 100; id < 100 + count; ++id)
        content += QByteArray::number(id) + ",Imported stone " + QByteArray::number(id) + "," + filler + "\r\n";
    QVERIFY(m_folder->write("big.csv", content));

    int cutShort = 0;
    // The kill lands at once or 0, 5 and 30 milliseconds after "saving"; only one of the four runs
    // has to catch the import mid-write.
    for (const int delayMs : {0, 0, 5, 30}) {
        Dovra::closeDatabases();
        TempProgramFolder folder;
        writeStones(5);
        const QStringList before = rows("MyStone");
        // The parent's connections are closed before the child works on the same folder.
        Dovra::closeDatabases();

        QProcess child;
        child.start(QStringLiteral(FAVOURITES_IMPORT_CHILD), {folder.path(), m_folder->file("big.csv")});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        // Output is read in 100 ms waits until it contains "saving" or the child stops; if the
        // child ends first, the check below fails and shows its error output.
        while (!out.contains("saving") && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        QVERIFY2(out.contains("saving"), child.readAllStandardError().constData());
        if (delayMs > 0)
            QThread::msleep(delayMs);
        child.kill();
        QVERIFY(child.waitForFinished());
        out += child.readAllStandardOutput();

        // Reopening rolls back a save cut short; the file is whole either way.
        const QStringList after = rows("MyStone");
        // An unchanged row count means the kill came before the save finished: the rows must be
        // exactly as before and "done" never printed; otherwise all 8000 rows must follow the
        // original five.
        if (after.size() == before.size()) {
            QCOMPARE(after, before);
            QVERIFY(!out.contains("done"));
            ++cutShort;
        } else {
            QCOMPARE(after.size(), before.size() + count);
            QCOMPARE(after.mid(0, before.size()), before);
        }
        SqliteDatabase db;
        db.open(Dovra::databasePath(1), SqliteDatabase::Mode::ReadOnly);
        // Either way SQLite's integrity check must report "ok".
        QCOMPARE(db.scalar("pragma integrity_check").toString(), QStringLiteral("ok"));
        db.close();
        Dovra::closeDatabases();
    }
    QVERIFY2(cutShort > 0, "no import was killed while it was writing");
}

// A supplier saved from the product window holds its country as this
// machine's flag path: the file holds the country's id, which reads back.
void TestFavouritesFiles::supplierCountryNeverALocalPath()
{
    // The "country/" folder under the cache folder, where this machine's flag images lie; C1
    // stores a flag path there and C2 a bare id.
    const QString flags = DataLocation::cacheFolder(QStringLiteral("country/"));
    insert("MySupplier", {"CompanyID", "ProductID", "Country", "CountryName", "InsertTime"},
           {"C1", "P1", flags + "27.jpg", "Italy", "2024-05-06 "});
    insert("MySupplier", {"CompanyID", "ProductID", "Country", "CountryName", "InsertTime"},
           {"C2", "P2", "86", "China", "2024-05-06 "});
    const QByteArray file = FavouritesExport::toCsv(readTable("MySupplier"));
    // The exported file holds neither the folder nor ".jpg": the path is written as the id 27 and
    // the id 86 as it is.
    QVERIFY2(!file.contains(flags.toUtf8()) && !file.contains(".jpg"), file.constData());
    QVERIFY2(file.contains(",27,Italy,"), file.constData());
    QVERIFY2(file.contains(",86,China,"), file.constData());

    Dovra::closeDatabases();
    TempProgramFolder other;
    const FavouritesImport::Result result = FavouritesImport::run(FavouritesTable::suppliers(), file);
    QCOMPARE(result.added, 2);
    QVERIFY(result.refused.isEmpty());
    // Imported into an empty database, Country holds both ids.
    QCOMPARE(column("MySupplier", "Country"), (QStringList{"27", "86"}));
    Dovra::closeDatabases();
}

// Files written before hold the writer's flag paths: they import, as ids.
void TestFavouritesFiles::oldFileWithFlagPathsImports()
{
    // Country holds flag paths in Unix and in Windows form next to a bare id; import turns the
    // paths into 27 and 5.
    const QByteArray file = "\xEF\xBB\xBF"
                            "CompanyID,ProductID,Country,CountryName\r\n"
                            "C1,P1,/home/li/.local/share/Corvanta/Varnelle/country/27.jpg,Italy\r\n"
                            "C2,P2,C:\\Program Files\\Varnelle\\country\\5.jpg,United Kingdom\r\n"
                            "C3,P3,86,China\r\n";
    const FavouritesImport::Result result = FavouritesImport::run(FavouritesTable::suppliers(), file);
    QCOMPARE(result.added, 3);
    QVERIFY(result.refused.isEmpty());
    QCOMPARE(column("MySupplier", "Country"), (QStringList{"27", "5", "86"}));
}

// ---------------------------------------------------------------- addresses

void TestFavouritesFiles::supplierAddress_data()
{
    // The stored text and the address resolve must give for it; an empty expectation means no
    // address at all.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("opened");
    const QString base = "http://portal.example/";
    QTest::newRow("web address") << "http://quarry.example/about"
                                 << "http://quarry.example/about";
    // Blanks are trimmed and the letter case of scheme and host is kept.
    QTest::newRow("secure, capitals") << "  HTTPS://Quarry.example/ "
                                      << "HTTPS://Quarry.example/";
    QTest::newRow("relative page") << "Company.aspx?id=C7" << base + "Company.aspx?id=C7";
    QTest::newRow("relative, blanks trimmed") << "  shop/c7.htm  " << base + "shop/c7.htm";
    // The text begins with the letters "http" but is no address, so it goes under the base like
    // any relative page.
    QTest::newRow("begins with http but is no address") << "httpdocs/c7.htm" << base + "httpdocs/c7.htm";
    // The leading slashes are dropped and the rest put under the base, so no other host is
    // reached.
    QTest::newRow("another host through slashes") << "//evil.example/x" << base + "evil.example/x";
    // A file address, a Windows program path and a script address all end up under the base.
    QTest::newRow("local file") << "file:///etc/passwd" << base + "file:///etc/passwd";
    QTest::newRow("program") << "C:\\Windows\\calc.exe" << base + "C:\\Windows\\calc.exe";
    QTest::newRow("script") << "javascript:alert(1)" << base + "javascript:alert(1)";
    // Text of blanks only gives an empty string.
    QTest::newRow("empty") << "   " << QString();
}

void TestFavouritesFiles::supplierCountry_data()
{
    // A stored Country value and what the file must hold for it.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("written");
    // A path whose folder is country, in any case, and whose file is an id plus .jpg, in any case,
    // becomes the id.
    QTest::newRow("flag in the user's data folder") << "/home/li/.local/share/Corvanta/Varnelle/country/27.jpg"
                                                    << "27";
    QTest::newRow("flag in a Windows program folder") << "C:\\Varnelle\\Country\\5.JPG"
                                                      << "5";
    // A flag file with no name before ".jpg" gives an empty id.
    QTest::newRow("empty id") << "/opt/varnelle/country/.jpg"
                              << "";
    QTest::newRow("id") << "86"
                        << "86";
    QTest::newRow("name") << "China"
                          << "China";
    // Another folder, another extension or a bare file name without the folder are all left as
    // they are.
    QTest::newRow("another folder") << "/tmp/picture/27.jpg"
                                    << "/tmp/picture/27.jpg";
    QTest::newRow("not a flag file") << "/opt/varnelle/country/27.png"
                                     << "/opt/varnelle/country/27.png";
    QTest::newRow("file name only") << "27.jpg"
                                    << "27.jpg";
}

void TestFavouritesFiles::supplierCountry()
{
    QFETCH(QString, stored);
    QFETCH(QString, written);
    // portable works on the one string, with no database.
    QCOMPARE(SupplierCountry::portable(stored), written);
}

void TestFavouritesFiles::supplierAddress()
{
    QFETCH(QString, stored);
    QFETCH(QString, opened);
    const QString url = SupplierAddress::resolve(stored, "http://portal.example/");
    QCOMPARE(url, opened);
    // Beyond the expected string, any non-empty result must have an http or https scheme.
    if (!url.isEmpty()) {
        const QString scheme = QUrl(url).scheme().toLower();
        QVERIFY(scheme == "http" || scheme == "https");
    }
}

QTEST_GUILESS_MAIN(TestFavouritesFiles)
#include "TestFavouritesFiles.moc"
