#include "dovra/StoneNameIndex.h"

#include "dovra/DatabaseSchema.h"
#include "dovra/Dovra.h"
#include "dovra/DovraError.h"
#include "dovra/DovraLog.h"
#include "dovra/SqlDialect.h"
#include "dovra/SqliteDatabase.h"
#include "platform/DataLocation.h"
#include "platform/ThreadPriority.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// Written with the catalogue's stamp: an index of an earlier layout is rebuilt.
const QString kLayout = QStringLiteral("search-5 ");
// Follows the stamp of a stones' order published before its filter indexes:
// searches use it at once, checking the filters row by row, until
// indexOrder() replaces it with the indexed one.
const QString kUnindexed = QStringLiteral(" unindexed");

// Checked by SQLite every few thousand steps of a long statement (the
// catalogue's sort, a bulk insert): a stop ends the statement with an error.
void stopWith(SqliteDatabase& db, const std::atomic<bool>& stop)
{
    sqlite3_progress_handler(
        db.handle(), 10000, [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
        const_cast<std::atomic<bool>*>(&stop));
}

// A bulk build: no journal (the file is temporary until renamed), large pages
// for the long sequential writes, and a cache and sort space in memory large
// enough for the B-trees written in order.
void prepareTarget(SqliteDatabase& target)
{
    target.exec(QStringLiteral("pragma page_size=8192; pragma journal_mode=off; pragma synchronous=off;"
                               "pragma cache_size=-131072; pragma temp_store=memory;"
                               "pragma locking_mode=exclusive;"));
}

// The spread (standard deviation) of each test value over the stones that
// have it, measure 0..3 in the order of StoneNumber::Measure, from one pass:
// similar stones compare values in units of their spread. Null when no stone has the value.
void writeSpreads(SqliteDatabase& target)
{
    SqliteStatement moments(target.handle(),
                            QStringLiteral("select count(Density), sum(Density), sum(Density * Density),"
                                           " count(Absorption), sum(Absorption), sum(Absorption * Absorption),"
                                           " count(Compressive), sum(Compressive), sum(Compressive * Compressive),"
                                           " count(Flexural), sum(Flexural), sum(Flexural * Flexural)"
                                           " from similar_stones"));
    moments.step();
    SqliteStatement insert(target.handle(), QStringLiteral("insert into spread(measure, spread) values(?, ?)"));
    for (int measure = 0; measure < 4; ++measure) {
        const double count = moments.column(3 * measure).toDouble();
        QVariant spread;
        if (count > 0) {
            const double mean = moments.column(3 * measure + 1).toDouble() / count;
            spread = std::sqrt(std::max(0.0, moments.column(3 * measure + 2).toDouble() / count - mean * mean));
        }
        insert.bindAll({measure, spread});
        insert.step();
        insert.reset();
    }
}

// Attaches file, read only, under the schema name as.
void attachReadOnly(SqliteDatabase& target, const QString& file, const QString& as)
{
    SqliteStatement attach(target.handle(), QStringLiteral("attach ? as ") + as);
    attach.bind(1, QStringLiteral("file:%1?mode=ro")
                       .arg(QString::fromUtf8(QUrl::toPercentEncoding(QFileInfo(file).absoluteFilePath(), "/"))));
    attach.step();
}

// Opens a part of the index being built at building, ready for a bulk build
// from source (the catalogue, or the stones' order), attached read-only as as.
void openPart(SqliteDatabase& target, const QString& building, const QString& source, const std::atomic<bool>& stop,
              const QString& as = QStringLiteral("catalogue"))
{
    target.open(building, SqliteDatabase::Mode::ReadWriteCreate);
    target.distrustSchema(); // the catalogue comes from the portal
    stopWith(target, stop);
    prepareTarget(target);
    attachReadOnly(target, source, as);
}

// Marks a part as made for the catalogue stamp (its table "meta").
void writeStamp(SqliteDatabase& target, const QString& stamp, const QString& suffix = {})
{
    SqliteStatement meta(target.handle(), QStringLiteral("insert into meta(stamp) values(?)"));
    meta.bind(1, kLayout + stamp + suffix);
    meta.step();
}

// Whether written, the stamp of an index file, marks the stones' order of the
// catalogue stamp, its filter indexes made or not.
bool isOrderStamp(const QString& written, const QString& stamp)
{
    return written == kLayout + stamp || written == kLayout + stamp + kUnindexed;
}

// The stamp a part of the index was written with; empty when it cannot be read.
QString writtenStamp(const QString& file)
{
    if (!QFileInfo::exists(file))
        return {};
    try {
        SqliteDatabase db;
        db.open(file, SqliteDatabase::Mode::ReadOnly);
        return db.scalar(QStringLiteral("select stamp from meta")).toString();
    } catch (const DovraError&) {
        return {};
    }
}

void stopped(const std::atomic<bool>& stop)
{
    if (stop)
        throw DovraError(QStringLiteral("name index build stopped"));
}

// Runs work on the temporary file beside file (named file + suffix) and
// renames it into place: whichever way it ends before the rename (stopped, an
// error, a full disk), the temporary file goes. work closes its databases
// before it returns.
template <typename Work>
void writeInPlace(const QString& file, const std::atomic<bool>& stop, Work work,
                  const QString& suffix = QStringLiteral(".building"))
{
    const QString building = file + suffix;
    QFile::remove(building);
    try {
        work(building);
        stopped(stop);
    } catch (...) {
        QFile::remove(building);
        throw;
    }
    // Replaces the file in one step; a reader of the previous file keeps it until it reopens.
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(file).constData()) != 0) {
        QFile::remove(building);
        throw DovraError(QStringLiteral("cannot replace %1").arg(file));
    }
}

} // namespace

struct StoneNameIndex::State
{
    QString catalogue;   // the catalogue this state is about
    QString indexFile;   // where its index is kept
    QString openedStamp; // stamp of the index open in reader
    // The open order is the one published before its filter indexes; the
    // indexed one replaces the file, seen by its size and time (openedFile).
    bool openedUnindexed = false;
    QString openedFile;
    bool namesAttached = false;
    bool similarAttached = false;
    SqliteDatabase reader;
    std::thread worker;
    std::atomic<bool> stopFlag{false};
    std::mutex mutex;
    std::condition_variable finished;
    bool building = false; // guarded by mutex
    QString failedStamp;   // guarded by mutex: a build of this stamp failed; not retried

    // inBackground when the open files may have been replaced meanwhile: the
    // window's thread asking for a search does not wait while the system
    // frees their cached pages.
    void closeReader(bool inBackground = false)
    {
        if (inBackground)
            reader.closeInBackground();
        else
            reader.close();
        openedStamp.clear();
        openedUnindexed = false;
        openedFile.clear();
        namesAttached = false;
        similarAttached = false;
    }

    // Opens what is current of the index for the catalogue: "stones", with
    // "names" attached once it is there. A file replaced by a build (a new
    // catalogue's, or the order with its filter indexes) is opened again.
    Stage openReader()
    {
        const QString stamp = stampOf(catalogue);
        if (stamp.isEmpty()) {
            closeReader();
            return Stage::None;
        }
        if (!(reader.isOpen() && openedStamp == stamp && !(openedUnindexed && stampOf(indexFile) != openedFile))) {
            closeReader(true);
            if (!QFileInfo(indexFile).isFile())
                return Stage::None;
            try {
                const QString file = stampOf(indexFile);
                reader.open(indexFile, SqliteDatabase::Mode::ReadOnly);
                // A name found in many stones visits their rows all over the
                // table: a page cache of 32 MB keeps a repeated search off the disk.
                reader.exec(QStringLiteral("pragma cache_size=-32768"));
                const QString written = reader.scalar(QStringLiteral("select stamp from meta")).toString();
                if (!isOrderStamp(written, stamp)) {
                    closeReader();
                    return Stage::None;
                }
                openedStamp = stamp;
                openedUnindexed = written != kLayout + stamp;
                openedFile = file;
            } catch (const DovraError& e) {
                qCWarning(lcDovra) << "search index not usable:" << e.message();
                closeReader();
                return Stage::None;
            }
        }
        if (!namesAttached && QFileInfo(namesPath(indexFile)).isFile()) {
            try {
                SqliteStatement attach(reader.handle(), QStringLiteral("attach ? as text"));
                attach.bind(1, namesPath(indexFile));
                attach.step();
                if (reader.scalar(QStringLiteral("select stamp from text.meta")).toString() == kLayout + stamp)
                    namesAttached = true;
                else
                    reader.exec(QStringLiteral("detach text"));
            } catch (const DovraError& e) {
                qCWarning(lcDovra) << "name index not usable:" << e.message();
                closeReader();
                return Stage::None;
            }
        }
        if (!similarAttached && QFileInfo(similarPath(indexFile)).isFile()) {
            try {
                SqliteStatement attach(reader.handle(), QStringLiteral("attach ? as similar"));
                attach.bind(1, similarPath(indexFile));
                attach.step();
                if (reader.scalar(QStringLiteral("select stamp from similar.meta")).toString() == kLayout + stamp)
                    similarAttached = true;
                else
                    reader.exec(QStringLiteral("detach similar"));
            } catch (const DovraError& e) {
                qCWarning(lcDovra) << "similar stones' index not usable:" << e.message();
                try {
                    reader.exec(QStringLiteral("detach similar"));
                } catch (const DovraError&) {
                }
            }
        }
        return namesAttached ? Stage::Complete : Stage::Order;
    }

    void join()
    {
        if (worker.joinable())
            worker.join();
    }
};

StoneNameIndex::StoneNameIndex() : d(std::make_unique<State>()) {}

StoneNameIndex::~StoneNameIndex()
{
    stop();
}

StoneNameIndex& StoneNameIndex::instance()
{
    static StoneNameIndex index;
    return index;
}

QString StoneNameIndex::indexPath()
{
    // Beside the catalogue where the program may write; in a read-only
    // installation in the user's data folder, where a newer catalogue goes too.
    QString file = DatabaseSchema::stoneDataFile();
    if (file.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        file.chop(3);
    return DataLocation::writeFile(file + QStringLiteral(".names.db"));
}

QString StoneNameIndex::stampOf(const QString& catalogue)
{
    const QFileInfo info(catalogue);
    if (!info.exists())
        return {};
    return QStringLiteral("%1:%2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

void StoneNameIndex::prepare()
{
    const QString catalogue = Dovra::databasePath(0);
    const QString index = indexPath();
    if (catalogue != d->catalogue || index != d->indexFile) {
        stop();
        d->catalogue = catalogue;
        d->indexFile = index;
    }
    if (d->openReader() == Stage::Complete && d->similarAttached && !d->openedUnindexed)
        return;
    const QString stamp = stampOf(catalogue);
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->building || stamp.isEmpty() || stamp == d->failedStamp)
            return;
        d->building = true;
    }
    d->join();
    d->stopFlag = false;
    d->worker = std::thread([state = d.get(), catalogue, index, stamp] {
        // Seconds of work on every core: the windows and the searches they
        // run meanwhile come first. The build's own threads inherit this.
        ThreadPriority::lowerForBackgroundWork();
        QString failed;
        try {
            QElapsedTimer timer;
            timer.start();
            build(catalogue, index, state->stopFlag);
            qCInfo(lcDovra) << "search index built in" << timer.elapsed() << "ms";
        } catch (const DovraError& e) {
            if (!state->stopFlag)
                qCWarning(lcDovra) << "name index not built, names are searched row by row:" << e.message();
            failed = stamp;
        }
        std::lock_guard<std::mutex> lock(state->mutex);
        state->building = false;
        if (!state->stopFlag)
            state->failedStamp = failed;
        state->finished.notify_all();
    });
}

bool StoneNameIndex::isReady()
{
    return stage() == Stage::Complete;
}

bool StoneNameIndex::isIndexed()
{
    return stage() == Stage::Complete && !d->openedUnindexed;
}

bool StoneNameIndex::hasSimilar()
{
    return stage() != Stage::None && d->similarAttached;
}

StoneNameIndex::Stage StoneNameIndex::stage()
{
    return Dovra::databasePath(0) == d->catalogue ? d->openReader() : Stage::None;
}

bool StoneNameIndex::isBuilding()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->building;
}

bool StoneNameIndex::waitUntilReady(int timeoutMs)
{
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        if (!d->finished.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !d->building; }))
            return false;
    }
    return isReady();
}

std::optional<QString> StoneNameIndex::matchPhrase(const QString& column, const QString& text)
{
    const QString lower = text.toLower();
    if (lower.toUcs4().size() < MinimumText)
        return std::nullopt;
    // An FTS5 phrase: every character of the text is literal; " is doubled.
    QString phrase =
        QLatin1Char('"') + QString(lower).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    if (!column.isEmpty())
        phrase = column + QStringLiteral(" : ") + phrase;
    return phrase;
}

bool StoneNameIndex::query(DataPacket& rows, const QString& sql, const QVariantList& params)
{
    // While "names" is missing, the build goes on (or starts); "stones" answers meanwhile.
    const Stage now = stage();
    if (now != Stage::Complete || !d->similarAttached || d->openedUnindexed)
        prepare();
    if (now == Stage::None)
        return false;
    try {
        DataPacket answer;
        d->reader.query(answer, SqlDialect::translate(sql), params);
        rows = std::move(answer);
        return true;
    } catch (const DovraError& e) {
        qCWarning(lcDovra) << "search index query failed, the catalogue is searched row by row:" << e.message();
        return false;
    }
}

void StoneNameIndex::stop()
{
    d->stopFlag = true;
    d->join();
    d->closeReader();
    d->stopFlag = false;
    // prepare() tries again a build that failed before.
    std::lock_guard<std::mutex> lock(d->mutex);
    d->failedStamp.clear();
}

bool StoneNameIndex::isCurrent(const QString& file, const QString& stamp)
{
    return !stamp.isEmpty() && writtenStamp(file) == kLayout + stamp;
}

bool StoneNameIndex::hasOrder(const QString& indexFile, const QString& stamp)
{
    if (stamp.isEmpty())
        return false;
    return isOrderStamp(writtenStamp(indexFile), stamp);
}

QString StoneNameIndex::similarPath(const QString& indexFile)
{
    QString file = indexFile;
    if (file.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        file.chop(3);
    return file + QStringLiteral(".similar.db");
}

QString StoneNameIndex::namesPath(const QString& indexFile)
{
    QString file = indexFile;
    if (file.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        file.chop(3);
    return file + QStringLiteral(".text.db");
}

void StoneNameIndex::build(const QString& catalogue, const QString& indexFile, const std::atomic<bool>& stop)
{
    // The stamp is taken first: a catalogue changed while it is read gets a new build.
    const QString stamp = stampOf(catalogue);
    const bool orderNeeded = !hasOrder(indexFile, stamp);
    const bool filtersNeeded = !isCurrent(indexFile, stamp);
    const bool namesNeeded = !isCurrent(namesPath(indexFile), stamp);
    const bool similarNeeded = !isCurrent(similarPath(indexFile), stamp);
    // Each part writes its own file. The stones' order comes first, alone:
    // searches use it as soon as it is published. Then the order's filter
    // indexes on this thread, and on a second one the names (read from the
    // order) and last the similar stones' tables, which the search never
    // waits for. Parts run side by side share the processor's caches and
    // memory: each takes longer than alone, the order would too.
    std::exception_ptr orderFailure;
    try {
        if (orderNeeded)
            buildOrder(catalogue, indexFile, stop);
    } catch (...) {
        orderFailure = std::current_exception();
    }
    std::exception_ptr sideFailure;
    std::thread side;
    if (namesNeeded || similarNeeded) {
        // The names need the order; the similar stones' tables read the catalogue.
        const bool orderThere = !orderFailure;
        side = std::thread([&, orderThere] {
            try {
                if (namesNeeded && orderThere)
                    buildNames(catalogue, indexFile, stop);
                stopped(stop);
                if (similarNeeded)
                    buildSimilar(catalogue, indexFile, stop);
            } catch (...) {
                sideFailure = std::current_exception();
            }
        });
    }
    if (!orderFailure) {
        try {
            if (filtersNeeded)
                indexOrder(catalogue, indexFile, stop);
        } catch (...) {
            orderFailure = std::current_exception();
        }
    }
    if (side.joinable())
        side.join();
    if (orderFailure)
        std::rethrow_exception(orderFailure);
    if (sideFailure)
        std::rethrow_exception(sideFailure);
}

void StoneNameIndex::buildOrder(const QString& catalogue, const QString& indexFile, const std::atomic<bool>& stop)
{
    const QString stamp = stampOf(catalogue);
    writeInPlace(indexFile, stop, [&](const QString& building) {
        SqliteDatabase target;
        openPart(target, building, catalogue, stop);
        // Every row in one statement, sorted once and appended in pos order
        // (the rowid follows the insert's order). "shown" is the search's own
        // picture test, with the same functions; no picture at all is not shown.
        target.exec(QStringLiteral(
            "create table meta(stamp text not null);"
            "create table stones(pos INTEGER PRIMARY KEY, MaterialID INTEGER NOT NULL,"
            " shown INTEGER NOT NULL, MaterialName TEXT COLLATE NOCASE, MaterialName_CN TEXT COLLATE NOCASE,"
            " CountryName TEXT COLLATE NOCASE, CountryName_en TEXT COLLATE NOCASE,"
            " CatalogName_en TEXT COLLATE NOCASE, ColorName TEXT COLLATE NOCASE,"
            " ColorName_en TEXT COLLATE NOCASE);"
            "begin;"
            "insert into stones(MaterialID, shown, MaterialName, MaterialName_CN, CountryName, CountryName_en,"
            " CatalogName_en, ColorName, ColorName_en)"
            " select MaterialID, coalesce(InStr(1,LCase(Pic),LCase('.gif'),0)=0, 0), MaterialName,"
            " MaterialName_CN, CountryName, CountryName_en, CatalogName_en, ColorName, ColorName_en"
            " from catalogue.StoneInfo_View order by ReleaseDate desc, MaterialID;"));
        stopped(stop);
        writeStamp(target, stamp, kUnindexed);
        target.exec(QStringLiteral("commit; detach catalogue;"));
    });
}

void StoneNameIndex::indexOrder(const QString& catalogue, const QString& indexFile, const std::atomic<bool>& stop)
{
    const QString stamp = stampOf(catalogue);
    // Written on a copy under its own name: searches go on reading the
    // published order until the indexed one replaces it.
    writeInPlace(
        indexFile, stop,
        [&](const QString& indexing) {
            if (!QFile::copy(indexFile, indexing))
                throw DovraError(QStringLiteral("cannot copy %1 to %2").arg(indexFile, indexing));
            SqliteDatabase target;
            target.open(indexing, SqliteDatabase::Mode::ReadWrite);
            stopWith(target, stop);
            prepareTarget(target);
            if (target.scalar(QStringLiteral("select stamp from meta")).toString() != kLayout + stamp + kUnindexed)
                throw DovraError(QStringLiteral("the stones' order in %1 is not the catalogue's").arg(indexFile));
            // Each filter column's index holds shown too and orders its rows by
            // pos (the rowid): a filtered page is read in order, and a filtered
            // count, even narrowed by the names' positions, from the index alone.
            target.exec(QStringLiteral("begin;"
                                       "create index stones_shown on stones(shown);"
                                       "create index stones_CountryName on stones(CountryName, shown);"
                                       "create index stones_CountryName_en on stones(CountryName_en, shown);"
                                       "create index stones_CatalogName_en on stones(CatalogName_en, shown);"
                                       "create index stones_ColorName on stones(ColorName, shown);"
                                       "create index stones_ColorName_en on stones(ColorName_en, shown);"
                                       "delete from meta;"));
            writeStamp(target, stamp);
            target.exec(QStringLiteral("commit; pragma analysis_limit=400; analyze main;"));
        },
        QStringLiteral(".indexing"));
}

void StoneNameIndex::buildNames(const QString& catalogue, const QString& indexFile, const std::atomic<bool>& stop)
{
    const QString stamp = stampOf(catalogue);
    writeInPlace(namesPath(indexFile), stop, [&](const QString& building) {
        SqliteDatabase target;
        // Read from the published order, not the catalogue: its rows are the
        // names' own, at their place, in pos order, without another read and
        // sort of the whole catalogue.
        openPart(target, building, indexFile, stop, QStringLiteral("ordered"));
        if (!isOrderStamp(target.scalar(QStringLiteral("select stamp from ordered.meta")).toString(), stamp))
            throw DovraError(QStringLiteral("the stones' order in %1 is not the catalogue's").arg(indexFile));
        // The names lower-cased by LCase itself, in one statement: FTS5
        // gathers the insert in memory up to its hash size and writes a
        // segment each time it is full. 128 MB holds a million stones' names
        // in one segment (the build's memory then peaks about 100 MB higher):
        // with the default of 1 MB the insert took 5.4 s instead of 3 s, and
        // merging its segments ('optimize') another 0.9 s.
        target.exec(
            QStringLiteral("create table meta(stamp text not null);"
                           "create virtual table names using fts5(latin, cn, tokenize='trigram case_sensitive 1',"
                           " content='', columnsize=0);"
                           "insert into names(names, rank) values('hashsize', 134217728);"
                           "begin;"
                           "insert into names(rowid, latin, cn)"
                           " select pos, LCase(MaterialName), LCase(MaterialName_CN) from ordered.stones order by pos;"
                           "commit;"));
        stopped(stop);
        writeStamp(target, stamp);
        target.exec(QStringLiteral("insert into names(names) values('optimize'); detach ordered;"));
    });
}

void StoneNameIndex::buildSimilar(const QString& catalogue, const QString& indexFile, const std::atomic<bool>& stop)
{
    const QString stamp = stampOf(catalogue);
    writeInPlace(similarPath(indexFile), stop, [&](const QString& building) {
        SqliteDatabase target;
        openPart(target, building, catalogue, stop);
        // One table clustered by category and colour family: a ranking reads
        // one contiguous range and nothing else. The values are read as
        // StoneNumber.h reads them, in the catalogue's units.
        target.exec(QStringLiteral(
            "create table meta(stamp text not null);"
            "create table similar_stones(CatalogName_en TEXT COLLATE NOCASE, ColourFamily TEXT,"
            " shown INTEGER NOT NULL, MaterialID INTEGER NOT NULL, CountryName_en TEXT COLLATE NOCASE,"
            " Density REAL, Absorption REAL, Compressive REAL, Flexural REAL,"
            " PRIMARY KEY(CatalogName_en, ColourFamily, shown, MaterialID)) WITHOUT ROWID;"
            "create table spread(measure INTEGER PRIMARY KEY, spread REAL);"
            "begin;"
            "insert into similar_stones select CatalogName_en, ColourFamily(ColorName_en),"
            " coalesce(InStr(1,LCase(Pic),LCase('.gif'),0)=0, 0), MaterialID, CountryName_en,"
            " StoneValue(Density, 0), StoneValue(WaterBbsorption, 1), StoneValue(CompressiveStrength_kg, 2),"
            " StoneValue(FlexuralStrength_kg, 3) from catalogue.StoneInfo_View"
            " order by 1, 2, 3, 4;"));
        stopped(stop);
        writeSpreads(target);
        writeStamp(target, stamp);
        target.exec(QStringLiteral("commit; detach catalogue;"));
    });
}
