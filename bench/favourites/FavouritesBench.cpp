// Measures the favourites lists of N stones (5,000 unless --rows says
// otherwise): writing the list to a file, importing it into an empty user
// database, importing it again (every row skipped), and deleting ten ticked
// favourites by key.
//
//   favourites_bench [--rows N] [--runs N]
#include "../BenchSupport.h"
#include "dovra/Dovra.h"
#include "favourites/FavouritesExport.h"
#include "favourites/FavouritesImport.h"
#include "favourites/FavouritesRemoval.h"
#include "localdb/LocalDb.h"
#include "platform/ProgramFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Runs prepare (not timed) and work (timed) runs times; the median in ms.
double measure(int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    // Collects one time per run; prepare is skipped when it is empty, as the {} passed by main is.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        // nsecsElapsed divided by 1e6 gives ms with fractions.
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return BenchSupport::median(times);
}

// A stone list as the table holds it: every column filled the way the catalogue fills it.
QByteArray stoneFile(int rows)
{
    // Header of 17 columns, lines ending in CRLF; every row below fills the same 17.
    QByteArray csv = "MaterialID,MaterialName,MaterialName_CN,CountryID,CountryName,CountryName_en,CatalogName,"
                     "CatalogName_en,ColorName,ColorName_en,Synonyms,RecommendedUsage,intro,Density,Pic,ReleaseDate,"
                     "InsertTime\r\n";
    for (int id = 1; id <= rows; ++id) {
        // Two fields are quoted because they hold commas, and the Chinese text is written as
        // UTF-8; Density "2.7%1" differs per row, e.g. 2.71 for stone 1 and 2.7100 for stone 100,
        // and MaterialID runs 1 to rows.
        csv += QStringLiteral("%1,Stone %1,石材%1号,86,中国,China,花岗岩,Granite,黑色,Black,\"Stone %1, polished\","
                              "Flooring,\"A fine grained granite from the quarries of Fujian, quarried since 1990.\","
                              "2.7%1,Picture/Stone/%1B.jpg,2011-02-10 09:30:00,2024-05-06 \r\n")
                   .arg(id)
                   .toUtf8();
    }
    return csv;
}

void freshDatabase()
{
    // Closes first so the file is not removed under an open connection; the next import then
    // creates an empty user database.
    Dovra::closeDatabases();
    QFile::remove(Dovra::databasePath(1));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("rows"), QStringLiteral("Favourites in the list."), QStringLiteral("N"),
                      QStringLiteral("5000")});
    parser.addOption(
        {QStringLiteral("runs"), QStringLiteral("Runs per figure."), QStringLiteral("N"), QStringLiteral("5")});
    parser.process(app);
    // rows and runs are used as given, with no lower bound.
    const int rows = parser.value(QStringLiteral("rows")).toInt();
    const int runs = parser.value(QStringLiteral("runs")).toInt();

    QTemporaryDir folder;
    ProgramFolder::setOverride(folder.path());
    const QByteArray file = stoneFile(rows);
    const QString path = folder.filePath(QStringLiteral("stones.csv"));
    const FavouritesTable stones = FavouritesTable::stones();

    try {
        // The order matters: the last empty import leaves every row in MyStone, which the next
        // import needs to skip them all and the export needs to read them.
        const double importEmpty = measure(runs, freshDatabase, [&] { FavouritesImport::run(stones, file); });
        const double importAgain = measure(runs, {}, [&] { FavouritesImport::run(stones, file); });
        const double exportList = measure(runs, {}, [&] {
            ClientDataSet list;
            LocalDb::readTable(LocalDb::UserData, list, SqlSelect(QStringLiteral("MyStone")));
            FavouritesExport::writeFile(path, list.data());
        });
        // Each run first imports the list again, which puts back the ten removed last time and
        // skips the rest, so every deletion finds ten rows.
        const double removeTen = measure(
            runs, [&] { FavouritesImport::run(stones, file); },
            [&] {
                // With 5000 rows the keys are 2500 to 2504 and 4996 to 5000; with 10 rows or fewer
                // the two groups overlap, e.g. 10 rows give 5 to 9 and 6 to 10.
                FavouritesRemoval::remove(stones, {rows / 2, rows / 2 + 1, rows / 2 + 2, rows / 2 + 3, rows / 2 + 4,
                                                   rows - 4, rows - 3, rows - 2, rows - 1, rows});
            });
        std::printf("favourites: %d stones, file %.1f MB, median of %d runs\n", rows, file.size() / 1e6, runs);
        std::printf("  import into an empty database  %9.1f ms\n", importEmpty);
        std::printf("  import again (all skipped)     %9.1f ms\n", importAgain);
        std::printf("  read and export the list       %9.1f ms\n", exportList);
        std::printf("  delete ten ticked favourites   %9.1f ms\n", removeTen);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    Dovra::closeDatabases();
    // Clears the override, so program paths no longer point into the temporary folder that is
    // about to be removed.
    ProgramFolder::setOverride(QString());
    return 0;
}
