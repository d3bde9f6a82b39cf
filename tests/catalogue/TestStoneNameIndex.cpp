// The search index against the scan it replaces: for every kind of name text
// and filter, the index gives exactly the rows, in exactly the order, the scan
// gives, counted and paged alike, on the demo catalogue and on a synthetic
// one, both with a few added stones whose names hold what a naive index gets wrong.

#include "catalogue/StoneCount.h"
#include "catalogue/StoneFinder.h"
#include "dovra/Dovra.h"
#include "dovra/DovraError.h"
#include "dovra/SqliteDatabase.h"
#include "dovra/StoneNameIndex.h"
#include "platform/ClientDataSet.h"
#include "platform/DataLocation.h"
#include "platform/DetachedThreads.h"
#include "platform/ProgramFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <map>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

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
    return exec(
        db, QStringLiteral("drop table if exists temp.copy;"
                           "create temp table copy as select * from StoneInfo_View"
                           " where MaterialID = (select min(MaterialID) from StoneInfo_View);"
                           "update temp.copy set MaterialID = %1, MaterialName = %2, MaterialName_CN = %3%4;"
                           "insert into StoneInfo_View select * from temp.copy;")
                .arg(id)
                .arg(latin, quoted(chineseName), pic.isEmpty() ? QString() : QStringLiteral(", Pic = ") + quoted(pic)));
}

bool addTrickyStones(const QString& database)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(database).constData(), &db) != SQLITE_OK)
        return false;
    const bool ok =
        addStone(db, 9000001, QStringLiteral("O'Brien Grey"), QStringLiteral("奥布莱恩灰")) &&
        addStone(db, 9000002, QStringLiteral("100% Natural_Stone"), QStringLiteral("百分百天然石")) &&
        addStone(db, 9000003, QStringLiteral("Grey 50_50 Mix"), QStringLiteral("灰色混合")) &&
        addStone(db, 9000004, QString(), QStringLiteral("无名石")) &&
        addStone(db, 9000005, QStringLiteral("ÉMILE Österreich Marble"), QStringLiteral("埃米尔大理石")) &&
        addStone(db, 9000006, QStringLiteral("İstanbul Beige"), QStringLiteral("伊斯坦布尔米黄")) &&
        addStone(db, 9000007, QStringLiteral("ΣΊΓΜΑ Green"), QStringLiteral("西格玛绿")) &&
        addStone(db, 9000008, QStringLiteral("Gif Marble"), QStringLiteral("动图大理石"),
                 QStringLiteral("picture/gif_marble.gif")) &&
        addStone(db, 9000009, QStringLiteral("Say \"Cheese\" Granite"), QStringLiteral("奶酪花岗岩")) &&
        addStone(db, 9000010, QStringLiteral("Kashmir White 克什米尔 Mix"), QStringLiteral("克什米尔白混")) &&
        addStone(db, 9000011, QStringLiteral("Grey Without Picture"), QStringLiteral("无图灰")) &&
        // Stones without a release date come last in the search's order; one without a picture never shows.
        exec(db, QStringLiteral("update StoneInfo_View set ReleaseDate = null"
                                " where MaterialID in (9000003, 9000006);"
                                "update StoneInfo_View set Pic = null where MaterialID = 9000011;"));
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

// The files under folder this process holds open although they were
// replaced or removed since (Linux marks their descriptors "(deleted)").
QStringList openReplacedFiles(const QString& folder)
{
    QStringList files;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : descriptors.entryList(QDir::Files | QDir::System)) {
        const QString target = QFile::symLinkTarget(descriptors.filePath(fd));
        if (target.startsWith(QDir(folder).canonicalPath()) && target.endsWith(QLatin1String(" (deleted)")))
            files << target;
    }
    return files;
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
    void readOnlyInstallationKeepsTheIndexInTheUsersFolder();
    void failedBuildLeavesNoTemporaryFile_data();
    void failedBuildLeavesNoTemporaryFile();
    void stoppedNamesAreRedoneOnTheOrder();
    void searchesMoveToTheIndexedOrder();
    void countInTheBackground();

private:
    bool useCatalogue(const QString& which);
    // Points the program at a catalogue whose index is complete, or has the
    // stones' order only (the name index cannot be written), or the order
    // and the names but not the order's filter indexes.
    bool useStage(const QString& which, const QString& stage);
    std::map<QString, std::unique_ptr<Catalogue>> m_catalogues;
    QString m_current;
};

void TestStoneNameIndex::initTestCase()
{
    // The synthetic catalogue is large enough for many stones per country,
    // colour and name; the benchmark measures the larger sizes.
    const std::pair<QString, QStringList> wanted[] = {
        {QStringLiteral("demo"), {QStringLiteral("--dictionary"), QStringLiteral("1")}},
        {QStringLiteral("synthetic"), {QStringLiteral("--synthetic"), QStringLiteral("25000")}}};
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

bool TestStoneNameIndex::useStage(const QString& which, const QString& stage)
{
    StoneNameIndex& index = StoneNameIndex::instance();
    const QString file = QDir(m_catalogues.at(which)->dir.path()).filePath(QStringLiteral("Data/StoneData.names.db"));
    // A folder where a part is written makes that part's build fail: the
    // names' file for the order alone, the filter indexes' copy for an order
    // published without them.
    const QString names = StoneNameIndex::namesPath(file);
    const QString indexing = file + QStringLiteral(".indexing");
    const QString blocker = stage == QLatin1String("order only")  ? names
                            : stage == QLatin1String("unindexed") ? indexing
                                                                  : QString();
    auto inStage = [&] {
        const QString stamp = StoneNameIndex::stampOf(Dovra::databasePath(0));
        const bool indexed = StoneNameIndex::isCurrent(file, stamp);
        if (stage == QLatin1String("order only"))
            return index.stage() == StoneNameIndex::Stage::Order && indexed;
        return index.stage() == StoneNameIndex::Stage::Complete && indexed == (stage == QLatin1String("complete"));
    };
    bool blockedAsWanted = true;
    for (const QString& path : {names, indexing})
        blockedAsWanted = blockedAsWanted && QFileInfo(path).isDir() == (path == blocker);
    if (m_current == which && blockedAsWanted) {
        useCatalogue(which);
        return inStage();
    }
    index.stop();
    for (const QString& path : {names, indexing}) {
        if (path == blocker) {
            QFile::remove(path);
            if (!QDir().mkpath(path))
                return false;
        } else if (QFileInfo(path).isDir() && !QDir().rmdir(path)) {
            return false;
        }
    }
    // The order is written again, unindexed, when its indexes are to fail.
    if (stage == QLatin1String("unindexed"))
        QFile::remove(file);
    useCatalogue(which);
    return inStage();
}

void TestStoneNameIndex::indexGivesTheScansRows_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("chinesePart");
    QTest::addColumn<QString>("latinPart");
    QTest::addColumn<int>("filters");    // 1: limited to the first stone's country; 2: and its colour
    QTest::addColumn<bool>("someFound"); // the query is known to find rows

    // Names of three characters or more go through the name index; shorter
    // ones and no name are checked on every row of the index's stone table.
    struct Query
    {
        const char* tag;
        QString chinese, latin;
        int filters;
        bool someFound;
    };
    const Query queries[] = {
        {"latin word", {}, QStringLiteral("White"), 0, true},
        {"latin part", {}, QStringLiteral("ashm"), 0, true},
        {"capitals", {}, QStringLiteral("KASHMIR"), 0, true},
        {"mixed case", {}, QStringLiteral("bLaCk GaL"), 0, true},
        {"blanks around", {}, QStringLiteral("  grey  "), 0, true},
        {"blank inside", {}, QStringLiteral("n g"), 0, true},
        {"one letter", {}, QStringLiteral("a"), 0, true},
        {"two letters", {}, QStringLiteral("Ra"), 0, true},
        {"apostrophe", {}, QStringLiteral("o'b"), 0, true},
        {"apostrophe alone", {}, QStringLiteral("'"), 0, true},
        {"percent", {}, QStringLiteral("0% n"), 0, true},
        {"percent alone", {}, QStringLiteral("%"), 0, true},
        {"percents", {}, QStringLiteral("%%%"), 0, false},
        {"underscore", {}, QStringLiteral("50_5"), 0, true},
        {"underscore alone", {}, QStringLiteral("_"), 0, true},
        {"underscores", {}, QStringLiteral("___"), 0, false},
        {"double quote", {}, QStringLiteral("\"chee"), 0, true},
        {"accented capitals", {}, QStringLiteral("émile"), 0, true},
        {"accented lower", {}, QStringLiteral("ÖSTERREICH"), 0, true},
        {"dotted capital I", {}, QStringLiteral("İstanbul"), 0, true},
        {"dotless", {}, QStringLiteral("istanbul"), 0, false},
        {"greek", {}, QStringLiteral("σίγμα"), 0, true},
        {"gif picture left out", {}, QStringLiteral("Gif Marble"), 0, false},
        {"no such name", {}, QStringLiteral("zzqqxx"), 0, false},
        {"chinese", QStringLiteral("克什米尔"), {}, 0, true},
        {"chinese one", QStringLiteral("白"), {}, 0, true},
        {"chinese two", QStringLiteral("象牙"), {}, 0, true},
        {"chinese in latin name", {}, QStringLiteral("克什米尔"), 0, true},
        {"mixed", QStringLiteral("克什米尔"), QStringLiteral("white"), 0, true},
        {"mixed short latin", QStringLiteral("阿拉斯加白"), QStringLiteral("a"), 0, true},
        {"mixed short chinese", QStringLiteral("白"), QStringLiteral("kashmir"), 0, true},
        {"name absent", {}, {}, 0, true},
        {"filtered", {}, QStringLiteral("white"), 1, false},
        {"filtered short", {}, QStringLiteral("e"), 1, false},
        {"filtered, no name", {}, {}, 1, true},
        {"two filters, no name", {}, {}, 2, true},
        {"two filters and a name", {}, QStringLiteral("ite"), 2, false},
    };
    // While the names are indexed the stones' order answers alone, the name
    // checked row by row; while its filter indexes are made, the filters are.
    for (const char* stage : {"order only", "unindexed", "complete"}) {
        for (const char* catalogue : {"demo", "synthetic"}) {
            for (const Query& q : queries)
                QTest::addRow("%s, %s: %s", stage, catalogue, q.tag)
                    << QString::fromLatin1(stage) << QString::fromLatin1(catalogue) << q.chinese << q.latin << q.filters
                    << q.someFound;
        }
    }
}

void TestStoneNameIndex::indexGivesTheScansRows()
{
    QFETCH(QString, stage);
    QFETCH(QString, catalogue);
    QFETCH(QString, chinesePart);
    QFETCH(QString, latinPart);
    QFETCH(int, filters);
    QFETCH(bool, someFound);
    QVERIFY(useStage(catalogue, stage));

    // What the scan gives does not depend on the index's stage: it is
    // scanned once per catalogue and query, and kept for the other stages.
    struct Scanned
    {
        QVector<qint64> ids;
        QVector<FieldDef> fields;
        QVector<QVariantList> firstRows;
        int counted = 0;
        QVector<qint64> middle;
    };
    static std::map<QString, Scanned> scans;
    const QString key = QStringList{catalogue, chinesePart, latinPart, QString::number(filters)}.join(QLatin1Char('|'));

    StoneSearch::Search search;
    search.nameGiven = !chinesePart.isEmpty() || !latinPart.isEmpty();
    search.chinesePart = chinesePart;
    search.latinPart = latinPart;
    if (filters > 0) {
        ClientDataSet first;
        StoneFinder::page(first, {}, 0, 1);
        QVERIFY(!first.isEmpty());
        search.filters.append({QStringLiteral("CountryName_en"), first.text(QStringLiteral("CountryName_en"))});
        if (filters > 1)
            search.filters.append({QStringLiteral("ColorName_en"), first.text(QStringLiteral("ColorName_en"))});
    }
    if (scans.find(key) == scans.end()) {
        ClientDataSet rows;
        QCOMPARE(StoneFinder::page(rows, search, 0, -1, false), StoneFinder::Way::Scan);
        Scanned scan;
        scan.ids = ids(rows);
        scan.fields = rows.fieldDefs();
        for (int r = 0; r < qMin(3, rows.recordCount()); ++r) {
            QVariantList values;
            for (int f = 0; f < rows.fieldCount(); ++f)
                values.append(rows.valueAt(r, f));
            scan.firstRows.append(values);
        }
        StoneFinder::Way way = StoneFinder::Way::Index;
        scan.counted = StoneFinder::count(search, false, &way);
        QCOMPARE(way, StoneFinder::Way::Scan);
        ClientDataSet middle;
        StoneFinder::page(middle, search, 3, 4, false);
        scan.middle = ids(middle);
        scans[key] = scan;
    }
    const Scanned& scanned = scans.at(key);
    if (someFound)
        QVERIFY(!scanned.ids.isEmpty());
    QCOMPARE(scanned.counted, scanned.ids.size());
    QCOMPARE(scanned.middle, scanned.ids.mid(3, 4));

    ClientDataSet found;
    QCOMPARE(StoneFinder::page(found, search, 0, -1), StoneFinder::Way::Index);
    QCOMPARE(ids(found), scanned.ids);
    QCOMPARE(found.fieldDefs(), scanned.fields);
    for (int r = 0; r < scanned.firstRows.size(); ++r) {
        for (int f = 0; f < found.fieldCount(); ++f)
            QCOMPARE(found.valueAt(r, f), scanned.firstRows.at(r).at(f));
    }

    // Counted and paged alike: the count (also on a connection of its own,
    // as the window counts while the index is built), and a page from the middle.
    StoneFinder::Way way = StoneFinder::Way::Scan;
    QCOMPARE(StoneFinder::count(search, true, &way), scanned.ids.size());
    QCOMPARE(way, StoneFinder::Way::Index);
    QCOMPARE(StoneCount::run(StoneFinder::countQuery(search)), scanned.ids.size());
    ClientDataSet middle;
    StoneFinder::page(middle, search, 3, 4);
    QCOMPARE(ids(middle), scanned.middle);
}

void TestStoneNameIndex::suggestionsGiveTheScansRows_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("typed");
    const std::pair<const char*, QString> texts[] = {
        {"latin", QStringLiteral("whi")},
        {"capitals", QStringLiteral("KASHMIR W")},
        {"rare", QStringLiteral("zebr")},
        {"none", QStringLiteral("qqzzx")},
        {"chinese", QStringLiteral("克什米尔")},
        {"percent", QStringLiteral("0% n")},
        {"underscore", QStringLiteral("50_5")},
        {"apostrophe", QStringLiteral("o'b")},
        {"accented", QStringLiteral("émile")},
        {"accented capitals", QStringLiteral("ÉMILE")},
        {"two", QStringLiteral("Ra")},
        {"blanks", QStringLiteral(" gre ")},
        // Stones the search leaves out (a ".gif" picture, no picture) are not suggested.
        {"gif picture", QStringLiteral("gif marb")},
        {"no picture", QStringLiteral("without pic")}};
    for (const char* stage : {"order only", "complete"}) {
        for (const char* catalogue : {"demo", "synthetic"}) {
            for (const auto& [tag, typed] : texts)
                QTest::addRow("%s, %s: %s", stage, catalogue, tag)
                    << QString::fromLatin1(stage) << QString::fromLatin1(catalogue) << typed;
        }
    }
}

void TestStoneNameIndex::suggestionsGiveTheScansRows()
{
    QFETCH(QString, stage);
    QFETCH(QString, catalogue);
    QFETCH(QString, typed);
    QVERIFY(useStage(catalogue, stage));
    for (const bool filtered : {false, true}) {
        QVector<StoneSearch::Filter> filters;
        if (filtered)
            filters.append({QStringLiteral("ColorName_en"), QStringLiteral("White")});
        ClientDataSet scanned, found;
        QCOMPARE(StoneFinder::suggestions(scanned, typed, filters, false), StoneFinder::Way::Scan);
        QCOMPARE(StoneFinder::suggestions(found, typed, filters), StoneFinder::Way::Index);
        QCOMPARE(found.recordCount(), scanned.recordCount());
        if (typed.contains(QLatin1String(" pic")) || typed.contains(QLatin1String("gif")))
            QCOMPARE(found.recordCount(), 0);
        for (int r = 0; r < found.recordCount(); ++r) {
            QCOMPARE(found.textAt(r, 0), scanned.textAt(r, 0));
            QCOMPARE(found.textAt(r, 1), scanned.textAt(r, 1));
            // A chosen suggestion searches its name within the same filters: it finds its stone.
            StoneSearch::Search chosen;
            chosen.nameGiven = true;
            chosen.latinPart = found.textAt(r, 0);
            chosen.filters = filters;
            QVERIFY2(StoneFinder::count(chosen) > 0, qPrintable(found.textAt(r, 0)));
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
    StoneSearch::Search zebrino{true, {}, QStringLiteral("zebrino"), {}};
    const StoneFinder::Way first = StoneFinder::page(found, zebrino, 0, -1); // starts the new build
    QCOMPARE(first, StoneFinder::Way::Scan);
    QCOMPARE(ids(found), QVector<qint64>{9000100});
    QVERIFY(StoneNameIndex::instance().waitUntilReady(120000));
    QCOMPARE(StoneFinder::page(found, zebrino, 0, -1), StoneFinder::Way::Index);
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
    const StoneSearch::Search kashmir{true, {}, QStringLiteral("kashmir"), {}};
    QCOMPARE(StoneFinder::page(found, kashmir, 0, -1), StoneFinder::Way::Scan);
    QVERIFY(!found.isEmpty());
    QVERIFY(!StoneNameIndex::instance().waitUntilReady(120000)); // no second build started
    StoneFinder::page(scanned, kashmir, 0, -1, false);
    QCOMPARE(ids(found), ids(scanned));
    // Counted away from the window, it scans the catalogue alike.
    QCOMPARE(StoneFinder::countQuery(kashmir).database, Dovra::databasePath(0));
    QCOMPARE(StoneCount::run(StoneFinder::countQuery(kashmir)), scanned.recordCount());
    Dovra::closeDatabases();
    StoneNameIndex::instance().stop();
    ProgramFolder::setOverride(QString());
}

// Where the program folder cannot be written, the index of the catalogue
// shipped in it goes to the user's data folder and is used from there.
void TestStoneNameIndex::readOnlyInstallationKeepsTheIndexInTheUsersFolder()
{
    Dovra::closeDatabases();
    StoneNameIndex::instance().stop();
    QTemporaryDir program, user;
    QVERIFY(QDir().mkpath(program.filePath(QStringLiteral("Data"))));
    QVERIFY(QFile::copy(m_catalogues.at(QStringLiteral("demo"))->database(),
                        program.filePath(QStringLiteral("Data/StoneData.db"))));
    ProgramFolder::setOverride(program.path());
    DataLocation::setWritableOverride(0);
    DataLocation::setUserFolderOverride(user.path());
    auto restore = qScopeGuard([this] {
        Dovra::closeDatabases();
        StoneNameIndex::instance().stop();
        DataLocation::setWritableOverride(-1);
        DataLocation::setUserFolderOverride(QString());
        ProgramFolder::setOverride(QString());
        m_current.clear();
    });
    m_current.clear();
    QCOMPARE(QFileInfo(Dovra::databasePath(0)).absolutePath(),
             QFileInfo(program.filePath(QStringLiteral("Data"))).absoluteFilePath());
    StoneNameIndex::instance().prepare();
    QVERIFY(StoneNameIndex::instance().waitUntilReady(120000));
    QVERIFY(QFileInfo::exists(user.filePath(QStringLiteral("Data/StoneData.names.db"))));
    QVERIFY(!QFileInfo::exists(program.filePath(QStringLiteral("Data/StoneData.names.db"))));
    ClientDataSet found, scanned;
    const StoneSearch::Search kashmir{true, {}, QStringLiteral("kashmir"), {}};
    QCOMPARE(StoneFinder::page(found, kashmir, 0, -1), StoneFinder::Way::Index);
    StoneFinder::page(scanned, kashmir, 0, -1, false);
    QVERIFY(!found.isEmpty());
    QCOMPARE(ids(found), ids(scanned));
}

void TestStoneNameIndex::failedBuildLeavesNoTemporaryFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("stopped") << "stopped";
    QTest::newRow("catalogue without stones") << "no stones";
    QTest::newRow("a folder holds the index's name") << "folder";
#ifdef Q_OS_UNIX
    QTest::newRow("no room to write") << "full";
#endif
}

// Whichever way a build ends without an index (stopped, a catalogue it cannot
// read, an index it cannot write), its temporary file goes too.
void TestStoneNameIndex::failedBuildLeavesNoTemporaryFile()
{
    QFETCH(QString, failure);
    QTemporaryDir folder;
    const QString catalogue = folder.filePath(QStringLiteral("StoneData.db"));
    const QString index = folder.filePath(QStringLiteral("StoneData.names.db"));
    if (failure == QLatin1String("no stones")) {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(catalogue).constData(), &db), SQLITE_OK);
        const bool created = exec(db, QStringLiteral("create table Other(id integer);"));
        sqlite3_close(db);
        QVERIFY(created);
    } else {
        QVERIFY(QFile::copy(m_catalogues.at(QStringLiteral("demo"))->database(), catalogue));
    }
    if (failure == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(index));
    std::atomic<bool> stop{failure == QLatin1String("stopped")};

    {
#ifdef Q_OS_UNIX
        // A full disk, as near as a test gets: files may grow to a few pages only,
        // and writing beyond fails instead of ending the process. Lifted at the end of this block.
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, previousHandler);
        });
        if (failure == QLatin1String("full")) {
            rlimit small = before;
            small.rlim_cur = 16 * 1024;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
#endif
        try {
            StoneNameIndex::build(catalogue, index, stop);
            QFAIL("the build did not fail");
        } catch (const DovraError& e) {
            // Here the index's own writes fail, not some earlier step.
            const int code = e.sqliteCode() & 0xff;
            if (failure == QLatin1String("full"))
                QVERIFY2(code == SQLITE_FULL || code == SQLITE_IOERR, qPrintable(e.message()));
        }
    }

    QStringList expected{QStringLiteral("StoneData.db")};
    // The similar stones, written beside the order, are complete and
    // current: the next build keeps them. The names need the order.
    if (failure == QLatin1String("folder"))
        expected.append({QStringLiteral("StoneData.names.db"), QStringLiteral("StoneData.names.similar.db")});
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             expected);
}

// A build stopped while it indexes the order's filters or the names leaves no
// temporary file; the next build keeps the stones' order already written and
// adds what is missing.
void TestStoneNameIndex::stoppedNamesAreRedoneOnTheOrder()
{
    QTemporaryDir folder;
    const QString catalogue = folder.filePath(QStringLiteral("StoneData.db"));
    const QString index = folder.filePath(QStringLiteral("StoneData.names.db"));
    const QString names = StoneNameIndex::namesPath(index);
    QVERIFY(QFile::copy(m_catalogues.at(QStringLiteral("demo"))->database(), catalogue));
    const QString stamp = StoneNameIndex::stampOf(catalogue);
    std::atomic<bool> stop{false};
    // The names are read from the order: none without it.
    QVERIFY_THROWS_EXCEPTION(DovraError, StoneNameIndex::buildNames(catalogue, index, stop));
    QVERIFY(!QFileInfo::exists(names));
    StoneNameIndex::buildOrder(catalogue, index, stop);
    // Published before its filter indexes: searchable, not yet complete.
    QVERIFY(StoneNameIndex::hasOrder(index, stamp));
    QVERIFY(!StoneNameIndex::isCurrent(index, stamp));
    const QStringList orderOnly{QStringLiteral("StoneData.db"), QStringLiteral("StoneData.names.db")};
    // Stopped while it adds them, it leaves that order as it was and no copy.
    const qint64 unindexedSize = QFileInfo(index).size();
    stop = true;
    QVERIFY_THROWS_EXCEPTION(DovraError, StoneNameIndex::indexOrder(catalogue, index, stop));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             orderOnly);
    QVERIFY(StoneNameIndex::hasOrder(index, stamp));
    QCOMPARE(QFileInfo(index).size(), unindexedSize);
    stop = false;
    StoneNameIndex::indexOrder(catalogue, index, stop);
    QVERIFY(StoneNameIndex::isCurrent(index, stamp));
    QVERIFY(QFileInfo(index).size() > unindexedSize);
    const QDateTime orderWritten = QFileInfo(index).lastModified();

    stop = true;
    QVERIFY_THROWS_EXCEPTION(DovraError, StoneNameIndex::buildNames(catalogue, index, stop));
    const QStringList halfWay = orderOnly;
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             halfWay);

    stop = false;
    StoneNameIndex::build(catalogue, index, stop);
    QCOMPARE(QFileInfo(index).lastModified(), orderWritten);
    QVERIFY(StoneNameIndex::isCurrent(names, stamp));
    // The similar stones' tables come last, in their own file.
    QVERIFY(StoneNameIndex::isCurrent(StoneNameIndex::similarPath(index), stamp));
    const QStringList complete =
        halfWay + QStringList{QStringLiteral("StoneData.names.similar.db"), QStringLiteral("StoneData.names.text.db")};
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             complete);

    // Stopped while it writes them, it leaves the search's files as they were and no temporary file.
    QVERIFY(QFile::remove(StoneNameIndex::similarPath(index)));
    const QDateTime namesWritten = QFileInfo(names).lastModified();
    stop = true;
    QVERIFY_THROWS_EXCEPTION(DovraError, StoneNameIndex::buildSimilar(catalogue, index, stop));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             halfWay + QStringList{QStringLiteral("StoneData.names.text.db")});
    stop = false;
    StoneNameIndex::build(catalogue, index, stop);
    QCOMPARE(QFileInfo(names).lastModified(), namesWritten);
    QVERIFY(StoneNameIndex::isCurrent(StoneNameIndex::similarPath(index), stamp));
}

// Searches read the order published before its filter indexes, and the
// indexed order as soon as it replaces that file.
void TestStoneNameIndex::searchesMoveToTheIndexedOrder()
{
    QTemporaryDir program;
    QVERIFY(QDir(program.path()).mkpath(QStringLiteral("Data")));
    QVERIFY(QFile::copy(m_catalogues.at(QStringLiteral("demo"))->database(),
                        program.filePath(QStringLiteral("Data/StoneData.db"))));
    StoneNameIndex& index = StoneNameIndex::instance();
    index.stop();
    Dovra::closeDatabases();
    ProgramFolder::setOverride(program.path());
    m_current.clear();
    const QString file = StoneNameIndex::indexPath();
    const QString stamp = StoneNameIndex::stampOf(Dovra::databasePath(0));
    // First the filter indexes cannot be written: the order stays as published.
    const QString indexing = file + QStringLiteral(".indexing");
    QVERIFY(QDir().mkpath(indexing));
    index.prepare();
    QVERIFY(index.waitUntilReady(120000));
    QVERIFY(StoneNameIndex::hasOrder(file, stamp));
    QVERIFY(!StoneNameIndex::isCurrent(file, stamp));
    const QString indexes = QStringLiteral("select count(*) from sqlite_master where type = 'index'");
    DataPacket rows;
    QVERIFY(index.query(rows, indexes, {}));
    QCOMPARE(rows.records.value(0).values.value(0).toInt(), 0);

    // Then they can: the query that opens the order starts their build and
    // reads the order it opened; the next query reads the indexed one.
    QVERIFY(QDir().rmdir(indexing));
    index.stop();
    QVERIFY(index.query(rows, indexes, {}));
    QCOMPARE(rows.records.value(0).values.value(0).toInt(), 0);
    QCOMPARE(index.stage(), StoneNameIndex::Stage::Complete);
    QVERIFY(index.waitUntilReady(120000));
    QVERIFY(StoneNameIndex::isCurrent(file, stamp));
    QVERIFY(index.query(rows, indexes, {}));
    QCOMPARE(rows.records.value(0).values.value(0).toInt(), 6);
    QCOMPARE(index.stage(), StoneNameIndex::Stage::Complete);
    QVERIFY(index.hasSimilar());
    // The replaced order's connection was closed on a thread of its own: once
    // that has ended, the program holds no file the build replaced.
    QVERIFY(DetachedThreads::waitForAll(10000));
    QCOMPARE(openReplacedFiles(program.path()), QStringList());

    index.stop();
    Dovra::closeDatabases();
}

// A count on a thread of its own arrives on the context's thread, and never
// once the count object is gone.
void TestStoneNameIndex::countInTheBackground()
{
    QVERIFY(useStage(QStringLiteral("synthetic"), QStringLiteral("unindexed")));
    QVERIFY(!StoneFinder::countIsQuick());
    const StoneSearch::Search white{true, {}, QStringLiteral("white"), {}};
    const int expected = StoneFinder::count(white, false);
    QVERIFY(expected > 0);
    QObject context;
    int arrived = -2;
    QThread* arrivedOn = nullptr;
    {
        StoneCount count(StoneFinder::countQuery(white), &context, [&](int found) {
            arrived = found;
            arrivedOn = QThread::currentThread();
        });
        QTRY_COMPARE_WITH_TIMEOUT(arrived, expected, 60000);
        QCOMPARE(arrivedOn, QThread::currentThread());
    }

    arrived = -2;
    {
        StoneCount count(StoneFinder::countQuery(white), &context, [&](int found) { arrived = found; });
        // Whether it is counted by now or stopped half-way, it is not delivered.
        QThread::msleep(100);
    }
    QTest::qWait(200);
    QCOMPARE(arrived, -2);

    // Stopping a count does not wait for its thread: here one held by a lock
    // on its database (for up to the connections' busy timeout), which it
    // cannot notice the stop in. It ends on its own, and delivers nothing.
    const StoneFinder::StandaloneQuery blocked = StoneFinder::countQuery(white);
    SqliteDatabase lock;
    lock.open(blocked.database, SqliteDatabase::Mode::ReadWrite);
    lock.exec(QStringLiteral("begin exclusive"));
    {
        StoneCount count(blocked, &context, [&](int found) { arrived = found; });
        QThread::msleep(50);
    }
    QVERIFY(!DetachedThreads::waitForAll(0));
    lock.exec(QStringLiteral("commit"));
    QVERIFY(DetachedThreads::waitForAll(10000));
    QTest::qWait(50);
    QCOMPARE(arrived, -2);

    // Complete, a count is made at once, but not on a large catalogue: there
    // it reads as many index entries as the search finds.
    QVERIFY(useStage(QStringLiteral("synthetic"), QStringLiteral("complete")));
    const qint64 small = StoneFinder::smallCatalogueBytes();
    const auto restore = qScopeGuard([small] { StoneFinder::setSmallCatalogueBytes(small); });
    const qint64 size = QFileInfo(Dovra::databasePath(0)).size();
    StoneFinder::setSmallCatalogueBytes(size);
    QVERIFY(StoneFinder::countIsQuick());
    StoneFinder::setSmallCatalogueBytes(size - 1);
    QVERIFY(!StoneFinder::countIsQuick());
}

QTEST_GUILESS_MAIN(TestStoneNameIndex)
#include "TestStoneNameIndex.moc"
