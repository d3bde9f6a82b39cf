// The stone name index against the scan it replaces: for every kind of name
// text, the index gives exactly the rows, in exactly the order, the scan gives,
// on the demo catalogue and on a synthetic one, both with a few added stones
// whose names hold what a naive index gets wrong.

#include "catalogue/StoneFinder.h"
#include "dovra/Dovra.h"
#include "dovra/StoneNameIndex.h"
#include "platform/ClientDataSet.h"
#include "platform/ProgramFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <map>
#include <memory>

namespace {

// A catalogue written by the demo data tool into its own program folder.
struct Catalogue
{
    QTemporaryDir dir;
    QString database() const { return dir.filePath(QStringLiteral("Data/StoneData.db")); }
};

bool exec(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    const bool ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        qWarning("%s: %s", qPrintable(sql), error);
    sqlite3_free(error);
    return ok;
}

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Stones copied from the first stone (same release date, so the order of equal
// dates matters too), with the names given; pic replaces the picture when set.
bool addStone(sqlite3* db, qint64 id, const QString& name, const QString& chineseName, const QString& pic = {})
{
    const QString latin = name.isNull() ? QStringLiteral("null") : quoted(name);
    return exec(db, QStringLiteral("drop table if exists temp.copy;"
                                   "create temp table copy as select * from StoneInfo_View"
                                   " where MaterialID = (select min(MaterialID) from StoneInfo_View);"
                                   "update temp.copy set MaterialID = %1, MaterialName = %2, MaterialName_CN = %3%4;"
                                   "insert into StoneInfo_View select * from temp.copy;")
                        .arg(id)
                        .arg(latin, quoted(chineseName),
                             pic.isEmpty() ? QString() : QStringLiteral(", Pic = ") + quoted(pic)));
}

bool addTrickyStones(const QString& database)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(database).constData(), &db) != SQLITE_OK)
        return false;
    const bool ok = addStone(db, 9000001, QStringLiteral("O'Brien Grey"), QStringLiteral("奥布莱恩灰")) &&
                    addStone(db, 9000002, QStringLiteral("100% Natural_Stone"), QStringLiteral("百分百天然石")) &&
                    addStone(db, 9000003, QStringLiteral("Grey 50_50 Mix"), QStringLiteral("灰色混合")) &&
                    addStone(db, 9000004, QString(), QStringLiteral("无名石")) &&
                    addStone(db, 9000005, QStringLiteral("ÉMILE Österreich Marble"), QStringLiteral("埃米尔大理石")) &&
                    addStone(db, 9000006, QStringLiteral("İstanbul Beige"), QStringLiteral("伊斯坦布尔米黄")) &&
                    addStone(db, 9000007, QStringLiteral("ΣΊΓΜΑ Green"), QStringLiteral("西格玛绿")) &&
                    addStone(db, 9000008, QStringLiteral("Gif Marble"), QStringLiteral("动图大理石"),
                             QStringLiteral("picture/gif_marble.gif")) &&
                    addStone(db, 9000009, QStringLiteral("Say \"Cheese\" Granite"), QStringLiteral("奶酪花岗岩")) &&
                    addStone(db, 9000010, QStringLiteral("Kashmir White 克什米尔 Mix"), QStringLiteral("克什米尔白混"));
    sqlite3_close(db);
    return ok;
}

QVector<qint64> ids(const ClientDataSet& rows)
{
    QVector<qint64> result;
    const int field = rows.fieldIndex(QStringLiteral("MaterialID"));
    for (int r = 0; r < rows.recordCount(); ++r)
        result.append(rows.valueAt(r, field).toLongLong());
    return result;
}

} // namespace

class TestStoneNameIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void indexGivesTheScansRows_data();
    void indexGivesTheScansRows();
    void suggestionsGiveTheScansRows_data();
    void suggestionsGiveTheScansRows();
    void changedCatalogueIsRebuiltBeforeUse();
    void indexThatCannotBeWrittenLeavesTheScan();

private:
    bool useCatalogue(const QString& which);
    std::map<QString, std::unique_ptr<Catalogue>> m_catalogues;
    QString m_current;
};

void TestStoneNameIndex::initTestCase()
{
    // 20,000 synthetic stones keep a Debug run short; the benchmark uses 100,000.
    const std::pair<QString, QStringList> wanted[] = {
        {QStringLiteral("demo"), {QStringLiteral("--dictionary"), QStringLiteral("1")}},
        {QStringLiteral("synthetic"), {QStringLiteral("--synthetic"), QStringLiteral("20000")}}};
    for (const auto& [name, options] : wanted) {
        auto catalogue = std::make_unique<Catalogue>();
        QProcess generator;
        generator.start(QStringLiteral(VARNELLE_DEMODATA),
                        QStringList{QStringLiteral("--program-dir"), catalogue->dir.path()} + options);
        QVERIFY(generator.waitForFinished(240000));
        QVERIFY2(generator.exitCode() == 0, generator.readAllStandardError().constData());
        QVERIFY(addTrickyStones(catalogue->database()));
        m_catalogues[name] = std::move(catalogue);
    }
}

void TestStoneNameIndex::cleanupTestCase()
{
    StoneNameIndex::instance().stop();
    Dovra::closeDatabases();
    ProgramFolder::setOverride(QString());
}

// Points the program at a catalogue and waits for its index.
bool TestStoneNameIndex::useCatalogue(const QString& which)
{
    if (m_current != which) {
        Dovra::closeDatabases();
        ProgramFolder::setOverride(m_catalogues.at(which)->dir.path());
        m_current = which;
    }
    StoneNameIndex::instance().prepare();
    return StoneNameIndex::instance().waitUntilReady(120000);
}

void TestStoneNameIndex::indexGivesTheScansRows_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("chinesePart");
    QTest::addColumn<QString>("latinPart");
    QTest::addColumn<bool>("filtered");  // also limited to the first stone's country
    QTest::addColumn<bool>("indexed");   // long enough for the index
    QTest::addColumn<bool>("someFound"); // the query is known to find rows

    struct Query
    {
        const char* tag;
        QString chinese, latin;
        bool filtered, indexed, someFound;
    };
    const Query queries[] = {
        {"latin word", {}, QStringLiteral("White"), false, true, true},
        {"latin part", {}, QStringLiteral("ashm"), false, true, true},
        {"capitals", {}, QStringLiteral("KASHMIR"), false, true, true},
        {"mixed case", {}, QStringLiteral("bLaCk GaL"), false, true, true},
        {"blanks around", {}, QStringLiteral("  grey  "), false, true, true},
        {"blank inside", {}, QStringLiteral("n g"), false, true, true},
        {"one letter", {}, QStringLiteral("a"), false, false, true},
        {"two letters", {}, QStringLiteral("Ra"), false, false, true},
        {"apostrophe", {}, QStringLiteral("o'b"), false, true, true},
        {"apostrophe alone", {}, QStringLiteral("'"), false, false, true},
        {"percent", {}, QStringLiteral("0% n"), false, true, true},
        {"percent alone", {}, QStringLiteral("%"), false, false, true},
        {"percents", {}, QStringLiteral("%%%"), false, true, false},
        {"underscore", {}, QStringLiteral("50_5"), false, true, true},
        {"underscore alone", {}, QStringLiteral("_"), false, false, true},
        {"underscores", {}, QStringLiteral("___"), false, true, false},
        {"double quote", {}, QStringLiteral("\"chee"), false, true, true},
        {"accented capitals", {}, QStringLiteral("émile"), false, true, true},
        {"accented lower", {}, QStringLiteral("ÖSTERREICH"), false, true, true},
        {"dotted capital I", {}, QStringLiteral("İstanbul"), false, true, true},
        {"dotless", {}, QStringLiteral("istanbul"), false, true, false},
        {"greek", {}, QStringLiteral("σίγμα"), false, true, true},
        {"gif picture left out", {}, QStringLiteral("Gif Marble"), false, true, false},
        {"no such name", {}, QStringLiteral("zzqqxx"), false, true, false},
        {"chinese", QStringLiteral("克什米尔"), {}, false, true, true},
        {"chinese one", QStringLiteral("白"), {}, false, false, true},
        {"chinese two", QStringLiteral("象牙"), {}, false, false, true},
        {"chinese in latin name", {}, QStringLiteral("克什米尔"), false, true, true},
        {"mixed", QStringLiteral("克什米尔"), QStringLiteral("white"), false, true, true},
        {"mixed short latin", QStringLiteral("阿拉斯加白"), QStringLiteral("a"), false, true, true},
        {"mixed short chinese", QStringLiteral("白"), QStringLiteral("kashmir"), false, true, true},
        {"name absent", {}, {}, false, false, true},
        {"filtered", {}, QStringLiteral("white"), true, true, false},
        {"filtered short", {}, QStringLiteral("e"), true, false, false},
    };
    for (const char* catalogue : {"demo", "synthetic"}) {
        for (const Query& q : queries)
            QTest::addRow("%s: %s", catalogue, q.tag)
                << QString::fromLatin1(catalogue) << q.chinese << q.latin << q.filtered << q.indexed << q.someFound;
    }
}

void TestStoneNameIndex::indexGivesTheScansRows()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, chinesePart);
    QFETCH(QString, latinPart);
    QFETCH(bool, filtered);
    QFETCH(bool, indexed);
    QFETCH(bool, someFound);
    QVERIFY(useCatalogue(catalogue));

    QVector<StoneSearch::Filter> filters;
    if (filtered) {
        ClientDataSet first;
        StoneFinder::search(first, false, {}, {}, {}, false);
        QVERIFY(!first.isEmpty());
        filters.append({QStringLiteral("CountryName_en"),
                        first.valueAt(0, first.fieldIndex(QStringLiteral("CountryName_en"))).toString()});
    }
    const bool nameGiven = !chinesePart.isEmpty() || !latinPart.isEmpty();
    ClientDataSet scanned;
    QCOMPARE(StoneFinder::search(scanned, nameGiven, chinesePart, latinPart, filters, false), StoneFinder::Way::Scan);
    ClientDataSet found;
    const StoneFinder::Way way = StoneFinder::search(found, nameGiven, chinesePart, latinPart, filters);
    QCOMPARE(way, indexed ? StoneFinder::Way::Index : StoneFinder::Way::Scan);
    if (someFound)
        QVERIFY(!scanned.isEmpty());
    QCOMPARE(ids(found), ids(scanned));
    QCOMPARE(found.fieldCount(), scanned.fieldCount());
}

void TestStoneNameIndex::suggestionsGiveTheScansRows_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("indexed");
    const std::pair<const char*, QString> texts[] = {
        {"latin", QStringLiteral("whi")},          {"capitals", QStringLiteral("KASHMIR W")},
        {"rare", QStringLiteral("zebr")},          {"none", QStringLiteral("qqzzx")},
        {"chinese", QStringLiteral("克什米尔")},   {"percent", QStringLiteral("0% n")},
        {"underscore", QStringLiteral("50_5")},    {"apostrophe", QStringLiteral("o'b")},
        {"accented", QStringLiteral("émile")},     {"accented capitals", QStringLiteral("ÉMILE")},
        {"two", QStringLiteral("Ra")},             {"blanks", QStringLiteral(" gre ")}};
    for (const char* catalogue : {"demo", "synthetic"}) {
        for (const auto& [tag, typed] : texts)
            QTest::addRow("%s: %s", catalogue, tag)
                << QString::fromLatin1(catalogue) << typed << (typed.trimmed().size() >= 3);
    }
}

void TestStoneNameIndex::suggestionsGiveTheScansRows()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, typed);
    QFETCH(bool, indexed);
    QVERIFY(useCatalogue(catalogue));
    for (const bool filtered : {false, true}) {
        QVector<StoneSearch::Filter> filters;
        if (filtered)
            filters.append({QStringLiteral("ColorName_en"), QStringLiteral("White")});
        ClientDataSet scanned, found;
        QCOMPARE(StoneFinder::suggestions(scanned, typed, filters, false), StoneFinder::Way::Scan);
        QCOMPARE(StoneFinder::suggestions(found, typed, filters),
                 indexed ? StoneFinder::Way::Index : StoneFinder::Way::Scan);
        QCOMPARE(found.recordCount(), scanned.recordCount());
        for (int r = 0; r < found.recordCount(); ++r) {
            QCOMPARE(found.textAt(r, 0), scanned.textAt(r, 0));
            QCOMPARE(found.textAt(r, 1), scanned.textAt(r, 1));
        }
    }
}

// A catalogue replaced by a newer one is searched row by row until its own
// index is built, never through the index of the old one.
void TestStoneNameIndex::changedCatalogueIsRebuiltBeforeUse()
{
    QVERIFY(useCatalogue(QStringLiteral("demo")));
    Dovra::closeDatabases();
    StoneNameIndex::instance().stop();
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_catalogues.at(QStringLiteral("demo"))->database()).constData(), &db),
                 SQLITE_OK);
        const bool added = addStone(db, 9000100, QStringLiteral("Newly Quarried Zebrino"), QStringLiteral("新斑马"));
        sqlite3_close(db);
        QVERIFY(added);
    }
    // The same size could hide a change within the same millisecond; the test makes it later.
    QFile file(m_catalogues.at(QStringLiteral("demo"))->database());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();

    ClientDataSet found;
    const StoneFinder::Way first =
        StoneFinder::search(found, true, {}, QStringLiteral("zebrino"), {}); // starts the new build
    QCOMPARE(first, StoneFinder::Way::Scan);
    QCOMPARE(ids(found), QVector<qint64>{9000100});
    QVERIFY(StoneNameIndex::instance().waitUntilReady(120000));
    QCOMPARE(StoneFinder::search(found, true, {}, QStringLiteral("zebrino"), {}), StoneFinder::Way::Index);
    QCOMPARE(ids(found), QVector<qint64>{9000100});
}

// Where the index cannot be written (here a folder holds its name), the
// searches scan and find the same rows; the failed build is not retried for
// the same catalogue.
void TestStoneNameIndex::indexThatCannotBeWrittenLeavesTheScan()
{
    Dovra::closeDatabases();
    StoneNameIndex::instance().stop();
    QTemporaryDir folder;
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("Data/StoneData.names.db"))));
    QVERIFY(QFile::copy(m_catalogues.at(QStringLiteral("demo"))->database(),
                        folder.filePath(QStringLiteral("Data/StoneData.db"))));
    ProgramFolder::setOverride(folder.path());
    m_current.clear();
    StoneNameIndex::instance().prepare();
    QVERIFY(!StoneNameIndex::instance().waitUntilReady(120000));
    ClientDataSet found, scanned;
    QCOMPARE(StoneFinder::search(found, true, {}, QStringLiteral("kashmir"), {}), StoneFinder::Way::Scan);
    QVERIFY(!found.isEmpty());
    QVERIFY(!StoneNameIndex::instance().waitUntilReady(120000)); // no second build started
    StoneFinder::search(scanned, true, {}, QStringLiteral("kashmir"), {}, false);
    QCOMPARE(ids(found), ids(scanned));
    Dovra::closeDatabases();
    StoneNameIndex::instance().stop();
    ProgramFolder::setOverride(QString());
}

QTEST_GUILESS_MAIN(TestStoneNameIndex)
#include "TestStoneNameIndex.moc"
