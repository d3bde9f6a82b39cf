/*
 * Tests how the library reports missing, damaged or half-written database files. damage builds a
 * good database 0 from the fixture or database 1 through a real save, then removes the file or
 * overwrites its bytes in one of four ways, and badFiles checks the DovraError text for each case.
 * damagedUserDatabaseIsKept checks that a damaged user file is left untouched until it is moved
 * away. killedSaveLeavesWholeSaves starts a helper process that keeps saving batches, kills it
 * after several delays, and checks that the user database only ever holds whole batches.
 */
#include "FileBytes.h"
#include "StoneFixture.h"
#include "TempProgramFolder.h"
#include "dovra/Dovra.h"

#include <QtTest>

#include <memory>

// Missing and damaged database files, and a save cut short by killing the process.
class TestDovraFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void badFiles_data();
    void badFiles();
    void damagedUserDatabaseIsKept();
    void killedSaveLeavesWholeSaves();

private:
    // New temporary program folder per test; no database file exists until a test writes one.
    std::unique_ptr<TempProgramFolder> m_folder;
};

namespace {

enum Damage
{
    Missing,
    Garbage,
    Empty,
    Truncated,
    BrokenPage,
};

// A user database with enough rows to span many pages.
void writeUserDatabase()
{
    // 200 rows with a 300-character intro each, saved in one change set, then closed so the file
    // on disk is complete before its bytes are read.
    SetActiveDB(1);
    DataPacket data;
    GetAccessDataSetByTableName(data, "MyStone", QString(), "*");
    std::unique_ptr<ClientDataSet> cds(GetChangeCds());
    for (int i = 0; i < 200; ++i) {
        cds->append();
        cds->setValue("MaterialID", i);
        cds->setValue("intro", QString(300, QLatin1Char('m')));
        cds->post();
    }
    ClientDataSet* raw = cds.get();
    SaveDataSet(raw, "MaterialID");
    Dovra::closeDatabases();
}

void damage(int database, Damage kind)
{
    // A good file for the chosen database is written first, so every kind of damage starts from
    // the same bytes.
    const QString path = Dovra::databasePath(database);
    if (database == 0)
        StoneFixture::write(path);
    else
        writeUserDatabase();
    QByteArray content = FileBytes::read(path);
    switch (kind) {
    case Missing:
        QFile::remove(path);
        return;
    case Garbage:
        content = QByteArray("This is a picture, not a database.\n").repeated(200);
        break;
    case Empty:
        content.clear();
        break;
    case Truncated:
        content.truncate(content.size() / 2);
        break;
    case BrokenPage:
        // The second page holds the first table's b-tree: an impossible page type breaks it.
        content.replace(4096, 4096, QByteArray(4096, char(0x7f)));
        break;
    }
    QVERIFY(FileBytes::write(path, content));
}

} // namespace

void TestDovraFiles::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
}

void TestDovraFiles::cleanup()
{
    Dovra::closeDatabases();
    m_folder.reset();
}

void TestDovraFiles::badFiles_data()
{
    QTest::addColumn<int>("database");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("message");

    const QString stones = QStringLiteral("select * from StoneInfo_View order by ReleaseDate desc");
    const QString mine = QStringLiteral("select * from MyStone");
    QTest::newRow("stone data missing") << 0 << int(Missing) << stones << "is missing";
    QTest::newRow("stone data not a database") << 0 << int(Garbage) << stones << "file is not a database";
    QTest::newRow("stone data empty") << 0 << int(Empty) << stones << "no such table: StoneInfo_View";
    QTest::newRow("stone data truncated") << 0 << int(Truncated) << stones << "malformed";
    QTest::newRow("stone data broken page") << 0 << int(BrokenPage) << stones << "malformed";
    // There is no missing row for database 1: a missing user database is created on read, as
    // damagedUserDatabaseIsKept shows.
    QTest::newRow("user data not a database") << 1 << int(Garbage) << mine << "file is not a database";
    QTest::newRow("user data empty") << 1 << int(Empty) << mine << "no such table: MyStone";
    QTest::newRow("user data truncated") << 1 << int(Truncated) << mine << "damaged";
    QTest::newRow("user data broken page") << 1 << int(BrokenPage) << mine << "damaged";
}

void TestDovraFiles::badFiles()
{
    QFETCH(int, database);
    QFETCH(int, kind);
    QFETCH(QString, query);
    QFETCH(QString, message);
    damage(database, Damage(kind));

    SetActiveDB(database);
    DataPacket data;
    // The same failure and message must come back on the second attempt as well.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            GetAccessDataSetBySQL(data, query);
            QFAIL("the damaged database was read");
        } catch (const DovraError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            // Errors on the user database, and a missing stone file, must name the file's path in
            // native separators.
            if (database == 1 || kind == Missing)
                QVERIFY2(e.message().contains(QDir::toNativeSeparators(Dovra::databasePath(database))),
                         qPrintable(e.message()));
        }
    }
    // The stone data stays readable as far as it is not damaged.
    if (database == 0 && kind == BrokenPage) {
        GetAccessDataSetBySQL(data, "select * from Sys_Country");
        QCOMPARE(data.records.size(), 7);
    }
}

void TestDovraFiles::damagedUserDatabaseIsKept()
{
    damage(1, Garbage);
    const QByteArray before = FileBytes::read(Dovra::databasePath(1));
    SetActiveDB(1);
    DataPacket data;
    QVERIFY_THROWS_EXCEPTION(DovraError, GetAccessDataSetByTableName(data, "MyStone", QString(), "*"));
    QVERIFY_THROWS_EXCEPTION(DovraError, GetAccessDataSetByTableName(data, "MySupplier", QString(), "*"));
    // After the failed reads the garbage file's bytes are unchanged: the library does not replace
    // it.
    QCOMPARE(FileBytes::read(Dovra::databasePath(1)), before);

    // Once the user moves the damaged file away, a new one is made.
    QVERIFY(QFile::rename(Dovra::databasePath(1), Dovra::databasePath(1) + ".damaged"));
    GetAccessDataSetByTableName(data, "MyStone", QString(), "*");
    QCOMPARE(data.records.size(), 0);
    QCOMPARE(FileBytes::read(Dovra::databasePath(1) + ".damaged"), before);
}

void TestDovraFiles::killedSaveLeavesWholeSaves()
{
    // Rows written per save by the child; a file holding only whole saves has a multiple of this.
    const int batch = 1000;
    const QString journal = Dovra::databasePath(1) + "-journal";
    int interrupted = 0;
    // Kills land at different points of a save; every one must leave whole saves.
    const int delays[] = {0, 3, 7, 11, 17, 23, 29, 37, 43, 53, 61, 83};
    for (const int delay : delays) {
        QProcess child;
        // DOVRA_SAVE_CHILD is the helper program's path; it gets the program folder and the batch
        // size and prints a line of the form "saved N" for each save it completes.
        child.start(DOVRA_SAVE_CHILD, {m_folder->path(), QString::number(batch)});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        QByteArray output;
        // Waits for the first save to be confirmed before the delay starts; each wait gives up
        // after 20 seconds.
        while (!output.contains("saved")) {
            QVERIFY2(child.waitForReadyRead(20000), child.readAllStandardError().constData());
            output += child.readAllStandardOutput();
        }
        QTest::qWait(delay);
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        output += child.readAllStandardOutput();
        // A journal file left behind means the kill fell inside a transaction.
        if (QFile::exists(journal))
            ++interrupted;

        const QList<QByteArray> lines = output.trimmed().split('\n');
        // The last line decides: "saved 3" gives 3 confirmed saves, so the file must then hold
        // 3000 or 4000 rows, the one extra save committed but not yet reported.
        const int confirmed = lines.last().startsWith("saved ") ? lines.last().mid(6).toInt() : 0;
        Dovra::closeDatabases();
        SetActiveDB(1);
        DataPacket data;
        GetAccessDataSetBySQLParams(data,
                                    "select count(*), count(distinct MaterialName) from MyStone where "
                                    "MaterialID >= ?",
                                    {0});
        const int rows = data.records[0].values[0].toInt();
        QVERIFY2(rows % batch == 0, qPrintable(QStringLiteral("%1 rows after the kill").arg(rows)));
        // As many distinct names as rows.
        QCOMPARE(data.records[0].values[1].toInt(), rows);
        const int whole = rows / batch;
        QVERIFY2(whole >= confirmed && whole <= confirmed + 1,
                 qPrintable(QStringLiteral("%1 saves in the file, %2 confirmed").arg(whole).arg(confirmed)));
        // This round's rows go; the next child starts from an empty table.
        GetAccessDataSetByTableName(data, "MyStone", QString(), "*");
        std::unique_ptr<ClientDataSet> cds(GetChangeCds());
        // Deletes the current record until none is left, then saves, so MyStone is empty for the
        // next round.
        while (!cds->isEmpty())
            cds->deleteRecord();
        ClientDataSet* raw = cds.get();
        SaveDataSet(raw, "MaterialID");
        Dovra::closeDatabases();
    }
    qInfo("%d of %zu kills interrupted a save in progress", interrupted, std::size(delays));
    // If no kill ever left a journal, no round exercised an interrupted save, so the test fails
    // rather than pass without covering it.
    QVERIFY2(interrupted > 0, "no kill landed inside a save; the test proved nothing");
}

QTEST_GUILESS_MAIN(TestDovraFiles)
#include "TestDovraFiles.moc"
