// Measures similar stones on a synthetic catalogue: the search index's build
// (each part on its own, one after the other, with its processor time), and
// SimilarStones::find for one stone, over stones spread across the catalogue.
//
//   choice_bench [--stones N] [--program-dir DIR] [--runs N]
//
// Without --program-dir a synthetic catalogue of N stones (100,000 by default)
// is generated into a temporary folder. Goals (Release, medians): similar
// stones for one stone <= 20 ms on 100,000 stones, <= 100 ms on 1,000,000.
#include "../BenchSupport.h"
#include "choice/SimilarStones.h"
#include "dovra/Dovra.h"
#include "dovra/StoneNameIndex.h"
#include "platform/ProgramFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption stonesOption(QStringLiteral("stones"), QStringLiteral("Synthetic stones."),
                                          QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption programDir(QStringLiteral("program-dir"), QStringLiteral("Folder with Data/StoneData.db."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Stones asked about."),
                                        QStringLiteral("N"), QStringLiteral("41"));
    parser.addOptions({stonesOption, programDir, runsOption});
    parser.process(app);
    const int runs = qMax(1, parser.value(runsOption).toInt());
    const int requested = qMax(1000, parser.value(stonesOption).toInt());

    QTemporaryDir temporary;
    const QString folder = BenchSupport::programFolder(parser.value(programDir), temporary,
                                                       {QStringLiteral("--synthetic"), QString::number(requested)});
    if (folder.isEmpty())
        return 1;
    ProgramFolder::setOverride(folder);

    // The index from nothing, on this thread: its build time, stones' order and values first.
    const QString catalogue = Dovra::databasePath(0);
    const QString index = StoneNameIndex::indexPath();
    QFile::remove(index);
    QFile::remove(StoneNameIndex::namesPath(index));
    QFile::remove(StoneNameIndex::similarPath(index));
    std::atomic<bool> stop{false};
    // Each part on this thread, one after the other: its time and its
    // processor time (the machine may be shared, the build's own work is what counts).
    struct Part
    {
        const char* name;
        void (*build)(const QString&, const QString&, const std::atomic<bool>&);
        double ms = 0;
        double cpuMs = 0;
    };
    Part parts[] = {
        {"stones' order", &StoneNameIndex::buildOrder},
        {"its filter indexes", &StoneNameIndex::indexOrder},
        {"names, from the order", &StoneNameIndex::buildNames},
        {"similar stones' tables", &StoneNameIndex::buildSimilar},
    };
    for (Part& part : parts) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = BenchSupport::threadCpuMs();
        part.build(catalogue, index, stop);
        part.ms = double(timer.nsecsElapsed()) / 1e6;
        part.cpuMs = BenchSupport::threadCpuMs() - cpuStart;
    }
    StoneNameIndex::instance().prepare();
    if (!StoneNameIndex::instance().waitUntilReady(600000)) {
        std::fprintf(stderr, "the search index is not ready\n");
        return 1;
    }

    // Stones spread evenly over the MaterialIDs (the generator numbers them from 1).
    DataPacket count;
    StoneNameIndex::instance().query(count, QStringLiteral("select count(*) from stones"), {});
    const qint64 stones = count.records.value(0).values.value(0).toLongLong();
    std::vector<qint64> asked;
    for (int i = 0; i < runs; ++i)
        asked.push_back(1 + (stones - 1) * (2 * i + 1) / (2 * runs));

    size_t found = 0;
    for (const qint64 id : asked) // warms the page cache
        found += size_t(SimilarStones::find(id).size());
    std::vector<double> times;
    for (const qint64 id : asked) {
        QElapsedTimer one;
        one.start();
        const QVector<qint64> similar = SimilarStones::find(id);
        times.push_back(double(one.nsecsElapsed()) / 1e6);
        Q_UNUSED(similar)
    }
    std::vector<double> substituteTimes;
    for (const qint64 id : asked) {
        QElapsedTimer one;
        one.start();
        const QVector<qint64> similar = SimilarStones::substitutes(id, 24, true);
        substituteTimes.push_back(double(one.nsecsElapsed()) / 1e6);
        Q_UNUSED(similar)
    }
    const BenchSupport::Figures find = BenchSupport::figures(times);
    const BenchSupport::Figures substitutes = BenchSupport::figures(substituteTimes);
    const double goal = stones > 500000 ? 100 : 20;

    std::printf("\n%lld stones, %d stones asked about (%.1f similar found on average)\n", stones, runs,
                double(found) / double(runs));
    double totalCpuMs = 0;
    for (const Part& part : parts) {
        std::printf("search index: %-28s %8.0f ms   reported (%.0f ms processor time)\n", part.name, part.ms,
                    part.cpuMs);
        totalCpuMs += part.cpuMs;
    }
    std::printf("search index: processor time of all parts  %8.0f ms   reported\n", totalCpuMs);
    std::printf("similar stones for one stone, median       %8.2f ms   goal <= %.0f ms: %s\n", find.median, goal,
                find.median <= goal ? "met" : "MISSED");
    std::printf("similar stones, nine in ten within         %8.2f ms   (worst %.2f ms)\n", find.p90, find.worst);
    std::printf("24 substitutes meeting the same standard   %8.2f ms   reported (worst %.2f ms)\n", substitutes.median,
                substitutes.worst);
    StoneNameIndex::instance().stop();
    return 0;
}
