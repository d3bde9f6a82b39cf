#pragma once

// What the benchmark programs share: how they start, where their data comes
// from, the processor time of the measuring thread, and the figures they print.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace BenchSupport {

// Runs the event loop until done() holds (or limitMs is up) with a 5 ms timer
// on the main thread; returns the longest gap between its ticks in ms, and the
// time it ran in elapsedMs. It waits for events rather than spinning (the
// timer wakes it), so the main thread takes a core only for its own work, as
// in the program.
inline double longestStallUntil(const std::function<bool()>& done, int limitMs, double* elapsedMs = nullptr)
{
    double worst = 0;
    QElapsedTimer sinceTick, total;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        worst = std::max(worst, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    total.start();
    sinceTick.start();
    ticker.start();
    while (!done() && total.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (elapsedMs)
        *elapsedMs = double(total.nsecsElapsed()) / 1e6;
    return std::max(worst, double(sinceTick.nsecsElapsed()) / 1e6);
}

// Called first in main, before the application object: windows are measured
// offscreen, as the tests run them.
inline void runOffscreen()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The program folder to measure in: the one given (--program-dir), else the
// temporary folder filled by the demo data tool with options (such as
// "--synthetic 100000"). Empty, the reason written, when there is neither.
inline QString programFolder(const QString& given, const QTemporaryDir& temporary, const QStringList& options)
{
    if (!given.isEmpty())
        return given;
#ifdef VARNELLE_DEMODATA
    std::printf("Generating the demo data (%s)...\n", qPrintable(options.join(QLatin1Char(' '))));
    std::fflush(stdout);
    if (QProcess::execute(QStringLiteral(VARNELLE_DEMODATA),
                          QStringList{QStringLiteral("--program-dir"), temporary.path()} + options) != 0) {
        std::fprintf(stderr, "the generator failed\n");
        return {};
    }
    return temporary.path();
#else
    Q_UNUSED(temporary)
    Q_UNUSED(options)
    std::fprintf(stderr, "give --program-dir (the demo data tool was not built)\n");
    return {};
#endif
}

// The options of a benchmark on a catalogue of synthetic stones:
// --program-dir DIR (a folder with Data/StoneData.db) or --stones N, the
// size of the catalogue generated otherwise (stonesDefault).
inline void addCatalogueOptions(QCommandLineParser& parser, const QString& stonesDefault)
{
    parser.addOption(
        {QStringLiteral("program-dir"), QStringLiteral("folder with Data/StoneData.db"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("stones"), QStringLiteral("stones of the generated catalogue"),
                      QStringLiteral("n"), stonesDefault});
}

// The program folder those options name (programFolder()).
inline QString catalogueFolder(const QCommandLineParser& parser, const QTemporaryDir& temporary)
{
    return programFolder(parser.value(QStringLiteral("program-dir")), temporary,
                         {QStringLiteral("--synthetic"), parser.value(QStringLiteral("stones"))});
}

// Processor time of the calling thread in ms: the work itself, whatever else the machine runs.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The median of the values (the mean of the middle two for an even count); 0 for none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The largest of the values; 0 for none.
inline double worst(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// What a series of times (or other measures) comes to.
struct Figures
{
    double median = 0;
    double p90 = 0; // nine in ten are at most this
    double best = 0;
    double worst = 0;
};

inline Figures figures(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {median(values), values[values.size() * 9 / 10], values.front(), values.back()};
}

// One line of figures: what was measured, the median and worst of its times in
// ms, and the goal as text ("<= 50 ms") when one is set.
inline void printTimes(const char* what, const std::vector<double>& values, const QString& goal = {})
{
    std::printf("%-58s median %8.1f ms   worst %8.1f ms", what, median(values), worst(values));
    if (!goal.isEmpty())
        std::printf("   goal %s", qPrintable(goal));
    std::printf("\n");
}

} // namespace BenchSupport
