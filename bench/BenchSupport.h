#pragma once

// What the benchmark programs share: where their data comes from, and the
// processor time of the measuring thread.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace BenchSupport {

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

// Processor time of the calling thread in ms: the work itself, whatever else the machine runs.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace BenchSupport
