#include "TempProgramFolder.h"
#include "dovra/DatabaseSchema.h"
#include "dovra/Dovra.h"
#include "dovra/OutboxStore.h"
#include "dovra/SqliteDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <memory>

// The outbox table of the user database: messages kept in the order written,
// their attempts, and a user database from before the table was added.
class TestOutboxStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void keepsMessagesInOrderWritten();
    void attemptsAndRemoval();
    void idsAreNeverGivenTwice();
    void connectionsShareTheTable();
    void earlierUserDatabaseGetsTheTable();

private:
    std::unique_ptr<TempProgramFolder> m_folder;
};

void TestOutboxStore::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
}

void TestOutboxStore::cleanup()
{
    OutboxStore::setRemovalFailsForTests(false);
    Dovra::closeDatabases();
    m_folder.reset();
}

void TestOutboxStore::keepsMessagesInOrderWritten()
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    OutboxStore store(Dovra::databasePath(1));
    QCOMPARE(store.count(), 0);
    const QJsonObject complaint{{QStringLiteral("companyid"), QStringLiteral("C42")},
                                {QStringLiteral("conect"), QStringLiteral("Where is my \"order\"?\n第二行")}};
    const QJsonObject vendor{{QStringLiteral("s_title"), QStringLiteral("Offer")}, {QStringLiteral("s_sourcetype"), 2}};
    const qint64 first = store.add(QStringLiteral("ContactUs"), complaint);
    const qint64 second = store.add(QStringLiteral("contact_vendor"), vendor);
    const qint64 third = store.add(QStringLiteral("ContactUs"), QJsonObject{});
    QVERIFY(first < second && second < third);
    QCOMPARE(store.count(), 3);

    const QList<OutboxEntry> entries = store.entries();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].id, first);
    QCOMPARE(entries[0].kind, QStringLiteral("ContactUs"));
    QCOMPARE(entries[0].fields, complaint); // text, quotes and line breaks as written
    QCOMPARE(entries[1].kind, QStringLiteral("contact_vendor"));
    QCOMPARE(entries[1].fields.value(QStringLiteral("s_sourcetype")).toInt(), 2);
    QCOMPARE(entries[2].id, third);
    for (const OutboxEntry& e : entries) {
        QCOMPARE(e.attempts, 0);
        QVERIFY(e.lastError.isEmpty());
        QCOMPARE(e.created.timeSpec(), Qt::UTC);
        QVERIFY(e.created >= before && e.created <= QDateTime::currentDateTimeUtc());
    }
}

void TestOutboxStore::attemptsAndRemoval()
{
    OutboxStore store(Dovra::databasePath(1));
    const qint64 a = store.add(QStringLiteral("ContactUs"), {});
    const qint64 b = store.add(QStringLiteral("InsertEmail"), {});
    store.recordAttempt(b, QStringLiteral("first"));
    store.recordAttempt(b, QStringLiteral("second"));
    QList<OutboxEntry> entries = store.entries();
    QCOMPARE(entries[0].attempts, 0);
    QCOMPARE(entries[1].attempts, 2);
    QCOMPARE(entries[1].lastError, QStringLiteral("second"));

    QVERIFY(store.remove(a));
    QVERIFY(!store.remove(a)); // already gone: no error
    entries = store.entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].id, b);
}

// A send that still holds the id of a deleted message must never reach a newer one.
void TestOutboxStore::idsAreNeverGivenTwice()
{
    qint64 last = 0;
    {
        OutboxStore store(Dovra::databasePath(1));
        store.add(QStringLiteral("ContactUs"), {});
        last = store.add(QStringLiteral("ContactUs"), {});
        QVERIFY(store.remove(last));
    }
    OutboxStore reopened(Dovra::databasePath(1));
    QVERIFY(reopened.add(QStringLiteral("ContactUs"), {}) > last);
}

// The sender's worker and the windows each use a connection of their own.
void TestOutboxStore::connectionsShareTheTable()
{
    OutboxStore windows(Dovra::databasePath(1));
    OutboxStore worker(Dovra::databasePath(1));
    const qint64 id = windows.add(QStringLiteral("ContactUs"), {});
    QCOMPARE(worker.count(), 1);
    QVERIFY(worker.remove(id));
    QCOMPARE(windows.count(), 0);
    // The favourites, through the five functions, live beside it.
    SetActiveDB(1);
    DataPacket rows;
    GetAccessDataSetByTableName(rows, "MyStone", QString(), "*");
    QCOMPARE(rows.records.size(), 0);
}

// A user database written before the outbox existed keeps its favourites and
// gains the table the first time it is opened, by either way in.
void TestOutboxStore::earlierUserDatabaseGetsTheTable()
{
    const QString path = Dovra::databasePath(1);
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        SqliteDatabase old;
        old.open(path, SqliteDatabase::Mode::ReadWriteCreate);
        old.exec(QStringLiteral(
            "create table MyStone (MaterialID INTEGER, MaterialName VARCHAR(100), InsertTime VARCHAR(20));"
            "create table MySupplier (CompanyID VARCHAR(50), Name VARCHAR(255));"
            "insert into MyStone values (7, 'Absolute Black', '2026-01-02');"));
        QVERIFY(!old.hasTable(QStringLiteral("Outbox")));
    }
    SetActiveDB(1);
    DataPacket rows;
    GetAccessDataSetByTableName(rows, "MyStone", QString(), "*");
    QCOMPARE(rows.records.size(), 1);
    {
        SqliteDatabase check;
        check.open(path, SqliteDatabase::Mode::ReadOnly);
        QVERIFY(check.hasTable(QStringLiteral("Outbox")));
        QCOMPARE(check.tableColumns(QStringLiteral("Outbox")),
                 (QStringList{"id", "kind", "fields", "created", "attempts", "lasterror"}));
        QCOMPARE(check.scalar(QStringLiteral("select MaterialName from MyStone")).toString(),
                 QStringLiteral("Absolute Black"));
    }
    OutboxStore store(path);
    QCOMPARE(store.add(QStringLiteral("ContactUs"), {}), 1);
    QCOMPARE(store.count(), 1);
}

QTEST_GUILESS_MAIN(TestOutboxStore)
#include "TestOutboxStore.moc"
