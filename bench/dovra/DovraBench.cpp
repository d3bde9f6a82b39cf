// Measures the local databases on a catalogue of 100,000 stones: the catalogue
// search and a dictionary page from the call to a filled dataset, the same
// search run directly through SQLite, and the memory the open databases take.
//
//   dovra_bench [--program-dir DIR] [--runs N]
//
// Without --program-dir a synthetic catalogue is generated into a temporary folder.
#include "../BenchSupport.h"
#include "dovra/Dovra.h"
#include "localdb/LocalDb.h"
#include "platform/ProgramFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Resident and anonymous (private, not file-backed) memory of this process in kB.
struct Memory
{
    // The VmRSS figure in kB as the status file gives it; it stays 0 when the file cannot be
    // opened or has no such line.
    long rss = 0;
    // The RssAnon figure in kB, the private part of the resident memory; it stays 0 in the same
    // cases.
    long anonymous = 0;
};

// Reads /proc/self/status, which exists only on Linux; elsewhere opening fails and both fields
// stay 0, so every difference printed later comes out as +0 kB.
Memory memoryNow()
{
    Memory m;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // simplified() turns the tab and the runs of spaces into single spaces, so "VmRSS:\t
        // 12345 kB" splits into "VmRSS:", "12345", "kB", and parts[1] is the number.
        const QList<QByteArray> parts = line.simplified().split(' ');
        // Blank lines, including the empty piece after the last newline, give fewer than two
        // parts.
        if (parts.size() < 2)
            continue;
        if (parts[0] == "VmRSS:")
            m.rss = parts[1].toLong();
        else if (parts[0] == "RssAnon:")
            m.anonymous = parts[1].toLong();
    }
    return m;
}

// Calls work once untimed, then times it runs more times and returns the median in ms; main never
// passes fewer than one run.
double measure(int runs, const std::function<void()>& work)
{
    work(); // warm the page cache and the connection first
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // The median rather than the mean, so one slow run does not move the figure.
    return BenchSupport::median(times);
}

// The search in the catalogue's own dialect (InStr, LCase) as a filter clause handed to the
// library; kSearchSqlite is the same condition in SQLite's instr and lower as a whole statement,
// so both paths should return the same rows.
const char* const kSearch = "InStr(1,LCase(MaterialName),LCase('black'),0)<>0 and "
                            "InStr(1,LCase(pic),LCase('.gif'),0)=0  and (CountryName_en='China') and "
                            "(ColorName_en='Black') order by ReleaseDate desc";
const char* const kSearchSqlite = "select * from StoneInfo_View where instr(lower(MaterialName),lower('black'))<>0 "
                                  "and instr(lower(pic),lower('.gif'))=0 and (CountryName_en='China') and "
                                  "(ColorName_en='Black') order by ReleaseDate desc";

// The same search through SQLite alone: prepare, step, and read every value.
int directSearch(sqlite3* db, const char* sql)
{
    // If preparing fails the statement stays null; stepping it does not yield SQLITE_ROW, so the
    // loop is skipped and the result is 0.
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    int rows = 0;
    size_t bytes = 0;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            // Asking for the text makes SQLite turn each value into text, so the following byte
            // count measures that text and the cost of reading every value is included in the
            // figure.
            sqlite3_column_text(statement, i);
            bytes += size_t(sqlite3_column_bytes(statement, i));
        }
        ++rows;
    }
    sqlite3_finalize(statement);
    // The sign tells whether any value held bytes: 12 rows with data give 12, 12 rows of empty
    // values give -12, no rows give 0; the report therefore prints qAbs(directRows).
    return bytes > 0 ? rows : -rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption programDir(QStringLiteral("program-dir"), QStringLiteral("Folder with Data/StoneData.db."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs per figure."), QStringLiteral("N"),
                                        QStringLiteral("31"));
    parser.addOptions({programDir, runsOption});
    parser.process(app);
    // A value that is not a number reads as 0 and becomes 1 run.
    const int runs = qMax(1, parser.value(runsOption).toInt());

    QTemporaryDir temporary;
    const QString folder = BenchSupport::programFolder(parser.value(programDir), temporary,
                                                       {QStringLiteral("--synthetic"), QStringLiteral("100000")});
    // An empty folder means no catalogue could be found or made, and the bench ends with 1.
    if (folder.isEmpty())
        return 1;
    ProgramFolder::setOverride(folder);

    // Taken before either database is opened, so the differences printed later are what opening
    // and reading cost.
    const Memory before = memoryNow();
    // Database 0 is the catalogue and 1 holds the MyStone table; the count and the MyStone read
    // open each, so opened minus before covers both.
    SetActiveDB(0);
    DataPacket probe;
    GetAccessDataSetBySQL(probe, QStringLiteral("select count(*) from StoneInfo_View"));
    // Takes the first value of the first record, so the count query must return one row.
    const qlonglong stones = probe.records[0].values[0].toLongLong();
    SetActiveDB(1);
    GetAccessDataSetByTableName(probe, QStringLiteral("MyStone"), QString(), QStringLiteral("*"));
    const Memory opened = memoryNow();

    // Catalogue search, as the catalogue window runs it: table read, then into its dataset.
    int found = 0;
    // found keeps the row count of the last run; each run builds its dataset afresh.
    const double search = measure(runs, [&] {
        SetActiveDB(0);
        DataPacket data;
        GetAccessDataSetByTableName(data, QStringLiteral("StoneInfo_View"), QString::fromLatin1(kSearch),
                                    QStringLiteral("*"));
        // Filling the dataset is inside the timed work, so the figure covers both the read and the
        // conversion, the way the catalogue window gets its rows.
        ClientDataSet dataSet;
        dataSet.setData(data);
        found = dataSet.recordCount();
    });

    sqlite3* direct = nullptr;
    // A separate read-only connection to the same catalogue file, used only for the direct
    // figures.
    sqlite3_open_v2(qPrintable(Dovra::databasePath(0)), &direct, SQLITE_OPEN_READONLY, nullptr);
    int directRows = 0;
    // The later ratio search / searchDirect is the library's cost over bare SQLite: 6 ms against 4
    // ms gives 1.50, exactly the goal.
    const double searchDirect = measure(runs, [&] { directRows = directSearch(direct, kSearchSqlite); });

    // Dictionary: a first page after a search, and a later page of the same search.
    const double dictionaryFirst = measure(runs, [&] {
        SetActiveDB(0);
        DataPacket data;
        // The first page written in the catalogue's dialect, Top 22 and a literal LIKE pattern,
        // through the same SQL call as the search.
        GetAccessDataSetBySQL(data, QStringLiteral("select Top 22 EnglishName,ChineseName,Code,origin,SourceStandard,"
                                                   "StoneType,Country from Varnelle_ChineseToEnglish where 1=1  and "
                                                   "EnglishName like '%white%' order by EnglishName"));
        ClientDataSet dataSet;
        dataSet.setData(data);
    });
    const double dictionaryLater = measure(runs, [&] {
        ClientDataSet dataSet;
        // The same columns built with SqlSelect and a bound LIKE; ordering by ID after EnglishName
        // places ties the same way every run, so limit(22, 44) takes the same 22 rows each time.
        LocalDb::read(LocalDb::StoneData, dataSet,
                      SqlSelect(QStringLiteral("Varnelle_ChineseToEnglish"))
                          .columns({QStringLiteral("EnglishName"), QStringLiteral("ChineseName"),
                                    QStringLiteral("Code"), QStringLiteral("origin"), QStringLiteral("SourceStandard"),
                                    QStringLiteral("StoneType"), QStringLiteral("Country")})
                          .where(SqlCondition::like(QStringLiteral("EnglishName"), QStringLiteral("white")))
                          .orderBy(QStringLiteral("EnglishName"))
                          .orderBy(QStringLiteral("ID"))
                          .limit(22, 44));
    });

    // Wider searches, for reference: a name part alone scans the whole catalogue.
    int nameOnlyRows = 0;
    // A third of the runs but at least 3, since each run scans the whole catalogue: 31 runs give
    // 10.
    const double nameOnly = measure(qMax(3, runs / 3), [&] {
        SetActiveDB(0);
        DataPacket data;
        GetAccessDataSetByTableName(data, QStringLiteral("StoneInfo_View"),
                                    QStringLiteral("InStr(1,LCase(MaterialName),LCase('black'),0)<>0 and "
                                                   "InStr(1,LCase(pic),LCase('.gif'),0)=0  order by ReleaseDate desc"),
                                    QStringLiteral("*"));
        // Counts the packet's records without building a dataset, so this figure is the read
        // alone.
        nameOnlyRows = int(data.records.size());
    });
    const double nameOnlyDirect = measure(qMax(3, runs / 3), [&] {
        directSearch(direct, "select * from StoneInfo_View where instr(lower(MaterialName),lower('black'))<>0 and "
                             "instr(lower(pic),lower('.gif'))=0 order by ReleaseDate desc");
    });
    // Taken while the direct connection is still open, so its memory is part of this figure.
    const Memory afterSearches = memoryNow();
    sqlite3_close(direct);

    std::printf("\ncatalogue: %lld stones\n", stones);
    std::printf("catalogue search (name part, country, colour, no .gif, newest first): %d rows\n", found);
    std::printf("  median %.2f ms through the library (goal <= 30 ms)\n", search);
    std::printf("  median %.2f ms directly through SQLite (%d rows)\n", searchDirect, qAbs(directRows));
    std::printf("  ratio %.2f (goal <= 1.5)\n", search / searchDirect);
    std::printf("dictionary page of 22 rows after a search: median %.2f ms (goal <= 10 ms)\n", dictionaryFirst);
    std::printf("dictionary later page (bound LIKE, offset 44): median %.2f ms\n", dictionaryLater);
    std::printf("name part alone (%d rows, full scan): median %.2f ms, directly %.2f ms, ratio %.2f\n", nameOnlyRows,
                nameOnly, nameOnlyDirect, nameOnly / nameOnlyDirect);
    // Both figures are in kB; the 20 MB goal is 20480 kB.
    std::printf("memory with both databases open: +%ld kB resident, +%ld kB private (goal <= 20 MB)\n",
                opened.rss - before.rss, opened.anonymous - before.anonymous);
    std::printf("memory after the searches: +%ld kB resident, +%ld kB private\n", afterSearches.rss - before.rss,
                afterSearches.anonymous - before.anonymous);
    // Closes the databases the library opened through SetActiveDB.
    Dovra::closeDatabases();
    return 0;
}
