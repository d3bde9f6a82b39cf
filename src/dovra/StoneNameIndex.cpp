#include "dovra/StoneNameIndex.h"

#include "dovra/DatabaseSchema.h"
#include "dovra/Dovra.h"
#include "dovra/DovraError.h"
#include "dovra/DovraLog.h"
#include "dovra/SqlDialect.h"
#include "dovra/SqliteDatabase.h"
#include "platform/DataLocation.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

// Lower-cased as the SQL function LCase does it (ASCII letters and, through
// QString, every other letter), so a lookup of a lower-cased text finds what
// InStr over LCase finds.
QByteArray lowered(sqlite3_stmt* stmt, int column)
{
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)).toLower().toUtf8();
}

// Written with the catalogue's stamp: an index of an earlier layout is rebuilt.
const QString kLayout = QStringLiteral("search-3 ");

// A raw bind of the build's hot loop (the statement's own bind goes through QVariant).
void checkBind(int rc, const SqliteDatabase& db)
{
    if (rc != SQLITE_OK)
        throw DovraError(db.path() + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db.handle())), rc);
}

} // namespace

struct StoneNameIndex::State
{
    QString catalogue;   // the catalogue this state is about
    QString indexFile;   // where its index is kept
    QString openedStamp; // stamp of the index open in reader
    SqliteDatabase reader;
    std::thread worker;
    std::atomic<bool> stopFlag{false};
    std::mutex mutex;
    std::condition_variable finished;
    bool building = false; // guarded by mutex
    QString failedStamp;   // guarded by mutex: a build of this stamp failed; not retried

    // Opens the index when it is current for the catalogue; true when it is.
    bool openReader()
    {
        const QString stamp = stampOf(catalogue);
        if (stamp.isEmpty())
            return false;
        if (reader.isOpen() && openedStamp == stamp)
            return true;
        reader.close();
        openedStamp.clear();
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (building)
                return false;
        }
        const QString path = indexFile;
        if (!QFileInfo::exists(path))
            return false;
        try {
            reader.open(path, SqliteDatabase::Mode::ReadOnly);
            // A name found in many stones visits their rows all over the
            // table: a page cache of 32 MB keeps a repeated search off the disk.
            reader.exec(QStringLiteral("pragma cache_size=-32768"));
            if (reader.scalar(QStringLiteral("select stamp from meta")).toString() == kLayout + stamp) {
                openedStamp = stamp;
                return true;
            }
        } catch (const DovraError& e) {
            qCWarning(lcDovra) << "name index not usable:" << e.message();
        }
        reader.close();
        return false;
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
    if (d->openReader())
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
        QString failed;
        try {
            QElapsedTimer timer;
            timer.start();
            build(catalogue, index, state->stopFlag);
            qCInfo(lcDovra) << "name index built in" << timer.elapsed() << "ms";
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
    return Dovra::databasePath(0) == d->catalogue && d->openReader();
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
    if (!isReady()) {
        prepare();
        return false;
    }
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
    d->reader.close();
    d->openedStamp.clear();
    d->stopFlag = false;
}

void StoneNameIndex::build(const QString& catalogue, const QString& indexFile, const std::atomic<bool>& stop)
{
    // The stamp is taken first: a catalogue changed while it is read gets a new build.
    const QString stamp = stampOf(catalogue);
    const QString building = indexFile + QStringLiteral(".building");
    QFile::remove(building);
    // Whichever way the build ends before the rename (stopped, an error, a full
    // disk), the temporary file goes; the databases are closed by then.
    try {
        // The catalogue through our own connection: the "shown" test below is
        // the search's own condition on the picture, with the same functions.
        SqliteDatabase source;
        source.open(catalogue, SqliteDatabase::Mode::ReadOnly);
        source.distrustSchema(); // the catalogue comes from the portal
        // Sorting a large catalogue takes a while before the first row: stop is checked meanwhile too.
        sqlite3_progress_handler(
            source.handle(), 10000,
            [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
            const_cast<std::atomic<bool>*>(&stop));
        SqliteDatabase target;
        target.open(building, SqliteDatabase::Mode::ReadWriteCreate);
        target.exec(QStringLiteral(
            "pragma journal_mode=off; pragma synchronous=off;"
            "create table meta(stamp text not null);"
            "create virtual table names using fts5(latin, cn, tokenize='trigram case_sensitive 1',"
            " content='', columnsize=0);"
            "create table stones(pos INTEGER PRIMARY KEY, MaterialID INTEGER NOT NULL,"
            " shown INTEGER NOT NULL, MaterialName TEXT COLLATE NOCASE, MaterialName_CN TEXT COLLATE NOCASE,"
            " CountryName TEXT COLLATE NOCASE, CountryName_en TEXT COLLATE NOCASE,"
            " CatalogName_en TEXT COLLATE NOCASE, ColorName TEXT COLLATE NOCASE,"
            " ColorName_en TEXT COLLATE NOCASE);"
            "begin;"));
        {
            // Columns 0-7 are copied into stones in this order; 8 is the search's picture test.
            SqliteStatement read(source.handle(),
                                 QStringLiteral("select MaterialID, MaterialName, MaterialName_CN, CountryName,"
                                                " CountryName_en, CatalogName_en, ColorName, ColorName_en,"
                                                " InStr(1,LCase(Pic),LCase('.gif'),0)=0"
                                                " from StoneInfo_View order by ReleaseDate desc, MaterialID"));
            SqliteStatement insertName(target.handle(),
                                       QStringLiteral("insert into names(rowid, latin, cn) values(?, ?, ?)"));
            SqliteStatement insertStone(
                target.handle(), QStringLiteral("insert into stones(pos, MaterialID, MaterialName, MaterialName_CN,"
                                                " CountryName, CountryName_en, CatalogName_en, ColorName,"
                                                " ColorName_en, shown) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            sqlite3_stmt* const row = read.handle();
            sqlite3_stmt* const name = insertName.handle();
            sqlite3_stmt* const stone = insertStone.handle();
            qint64 pos = 0;
            while (read.step()) {
                if (stop)
                    throw DovraError(QStringLiteral("name index build stopped"));
                ++pos;
                checkBind(sqlite3_bind_int64(name, 1, pos), target);
                for (int column = 1; column <= 2; ++column) {
                    if (sqlite3_column_type(row, column) == SQLITE_NULL) {
                        checkBind(sqlite3_bind_null(name, column + 1), target);
                    } else {
                        const QByteArray text = lowered(row, column);
                        checkBind(
                            sqlite3_bind_text(name, column + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT),
                            target);
                    }
                }
                insertName.step();
                insertName.reset();
                checkBind(sqlite3_bind_int64(stone, 1, pos), target);
                for (int column = 0; column <= 7; ++column)
                    checkBind(sqlite3_bind_value(stone, column + 2, sqlite3_column_value(row, column)), target);
                // NULL (no picture at all) is not shown either, as with the condition itself.
                const bool shown = sqlite3_column_type(row, 8) != SQLITE_NULL && sqlite3_column_int(row, 8) != 0;
                checkBind(sqlite3_bind_int(stone, 10, shown ? 1 : 0), target);
                insertStone.step();
                insertStone.reset();
            }
            SqliteStatement meta(target.handle(), QStringLiteral("insert into meta(stamp) values(?)"));
            meta.bind(1, kLayout + stamp);
            meta.step();
        }
        if (stop)
            throw DovraError(QStringLiteral("name index build stopped"));
        // Each filter column's index holds shown too and orders its rows by
        // pos (the rowid): a filtered page is read in order, and a filtered
        // count, even narrowed by the names' positions, from the index alone.
        target.exec(QStringLiteral("create index stones_shown on stones(shown);"
                                   "create index stones_CountryName on stones(CountryName, shown);"
                                   "create index stones_CountryName_en on stones(CountryName_en, shown);"
                                   "create index stones_CatalogName_en on stones(CatalogName_en, shown);"
                                   "create index stones_ColorName on stones(ColorName, shown);"
                                   "create index stones_ColorName_en on stones(ColorName_en, shown);"
                                   "commit; insert into names(names) values('optimize');"
                                   "pragma analysis_limit=400; analyze;"));
    } catch (...) {
        QFile::remove(building);
        throw;
    }
    if (stop) {
        QFile::remove(building);
        throw DovraError(QStringLiteral("name index build stopped"));
    }
    // Replaces the index in one step; a reader of the previous file keeps it until it reopens.
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(indexFile).constData()) != 0) {
        QFile::remove(building);
        throw DovraError(QStringLiteral("cannot replace %1").arg(indexFile));
    }
}
