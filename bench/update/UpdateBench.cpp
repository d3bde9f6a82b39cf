// update_bench: a 50 MB update of ten files downloaded from the substitute
// portal on 127.0.0.1, checked (zlib end, Adler-32, SHA-256) and installed
// over a previous version (temporary copies, backups, version.txt last).
// The portal runs as its own process, so that the memory figures are the
// updater's alone. Goal: at most 3 s; the updater's peak memory growth below
// twice the largest file (everything is streamed to disk).
//
//   update_bench [rounds]      (default 3)

#include "../BenchSupport.h"
#include "FileBytes.h"
#include "platform/HttpClient.h"
#include "updatecore/UpdateInstaller.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// Ten files of 5 MiB make the 50 MiB update; FileSize also sets the memory goal at the end, twice
// one file.
constexpr int FileCount = 10;
constexpr qint64 FileSize = 5 * 1024 * 1024;

double cpuMs()
{
    // Sums user and system CPU time of this process in milliseconds: 2 s and 500000 µs give 2000 +
    // 500 = 2500 ms. Only differences around one run are used, so the time before the round
    // cancels out.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// CPU time of another process (the portal), from /proc/<pid>/stat.
double processCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold spaces, so the split starts after the last ')' and
    // its following space, which makes the state field index 0.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the state.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

qint64 statusKb(const char* field)
{
    // Returns the first number after the named field, in kB: "VmRSS:   10240 kB" gives 10240. It
    // gives -1 when the file cannot be opened or no line starts with the field.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void resetPeak()
{
    // If clear_refs cannot be opened, nothing is reset and VmHWM keeps the highest resident size
    // since the process started.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // resets VmHWM to the present resident size
}

// Program-like content: compresses to about half, as executables and libraries do.
QByteArray content(int seed)
{
    // A fixed seed per file makes each file different yet the same on every run. Even bytes are
    // random; odd bytes change only every 4096 bytes, so about half of each file compresses away.
    QRandomGenerator random{quint32(seed)};
    QByteArray bytes(FileSize, Qt::Uninitialized);
    for (qint64 i = 0; i < FileSize; i += 2) {
        bytes[i] = char(random.bounded(256));
        if (i + 1 < FileSize)
            bytes[i + 1] = char(i / 4096);
    }
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;

    QTemporaryDir portalDir, work;
    // For file i the list gets up<i+1>=part<i>.dat and up<i+1>sha256=<hex digest>: file 0 is
    // up1=part0.dat.
    QByteArray description = "[update]\r\nVersion=2.0\r\n[updatelist]\r\n";
    for (int i = 0; i < FileCount; ++i) {
        const QByteArray bytes = content(i + 1);
        const QString name = QStringLiteral("part%1.dat").arg(i);
        description += "up" + QByteArray::number(i + 1) + "=" + name.toUtf8() + "\r\n";
        description += "up" + QByteArray::number(i + 1) +
                       "sha256=" + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "\r\n";
        // qCompress puts a 4-byte length before the zlib stream; mid(4) drops it, leaving the
        // plain zlib data (with its Adler-32 end) that the portal serves.
        if (!FileBytes::write(portalDir.filePath(QStringLiteral("Varnelle/Software/part%1.rar").arg(i)),
                              qCompress(bytes, 6).mid(4)))
            return 1;
    }
    if (!FileBytes::write(portalDir.filePath(QStringLiteral("Varnelle/Software/update.txt")), description))
        return 1;

    QProcess portal;
    portal.start(QStringLiteral(VARNELLE_PORTAL_EXE),
                 {QStringLiteral("--data"), portalDir.path(), QStringLiteral("--port"), QStringLiteral("0")});
    if (!portal.waitForStarted() || !portal.waitForReadyRead(10000))
        return 1;
    const QByteArray listening = portal.readLine().trimmed();
    const QString baseUrl = QString::fromUtf8(listening.mid(listening.indexOf("http://")));
    std::printf("update_bench: %d files of %lld MB (%lld MB in all) from %s, %d rounds\n", FileCount,
                FileSize / (1024 * 1024), FileCount * FileSize / (1024 * 1024), qPrintable(baseUrl), rounds);

    // The network stack's one-time set-up is not the update's memory.
    HttpClient::get(QUrl(baseUrl + QStringLiteral("Varnelle/Software/update.txt")));

    std::vector<double> times;
    qint64 worstGrowthKb = 0;
    for (int round = 0; round < rounds; ++round) {
        // Each round installs into a fresh folder holding version 1.0 and 1 KB placeholder files,
        // removed at the end of the round, so no round sees an earlier round's files.
        const QString program = work.filePath(QStringLiteral("round%1/").arg(round));
        FileBytes::write(program + QStringLiteral("version.txt"), "[update]\r\nVersion=1.0\r\n");
        for (int i = 0; i < FileCount; ++i)
            FileBytes::write(program + QStringLiteral("part%1.dat").arg(i),
                             QByteArray(1024, 'o')); // the previous version

        UpdateInstaller::Settings settings;
        settings.programFolder = program;
        settings.baseUrl = baseUrl;
        settings.pauseMs = 0;
        settings.startProgram = false;
        QElapsedTimer timer;
        qint64 installingAt = 0;
        UpdateInstaller::Events events;
        // The installing event splits the run: the time up to it is download and check, the rest
        // is installation.
        events.installing = [&] { installingAt = timer.elapsed(); };
        UpdateInstaller installer(settings, events);

        // The resident size is read before the peak is reset, so peak minus before is the growth
        // during this run alone.
        const qint64 before = statusKb("VmRSS:");
        resetPeak();
        const double cpuBefore = cpuMs();
        const double portalBefore = processCpuMs(portal.processId());
        timer.start();
        const UpdateInstaller::Outcome outcome = installer.run();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const double cpu = cpuMs() - cpuBefore;
        const double portalCpu = processCpuMs(portal.processId()) - portalBefore;
        const qint64 peak = statusKb("VmHWM:");
        if (outcome != UpdateInstaller::Outcome::Installed) {
            std::fprintf(stderr, "round %d failed: %s\n", round, qPrintable(installer.failure()));
            return 1;
        }
        times.push_back(ms);
        // Only the worst round's growth is compared with the goal.
        worstGrowthKb = qMax(worstGrowthKb, peak - before);
        std::printf(
            "  round %d: %.0f ms (download and check %lld ms, install %.0f ms; CPU: updater %.0f ms, portal %.0f ms), "
            "resident %lld KB before, peak %lld KB (+%lld KB)\n",
            round, ms, installingAt, ms - double(installingAt), cpu, portalCpu, before, peak, peak - before);
        QDir(program).removeRecursively();
    }
    const double median = BenchSupport::median(times);
    // 2 × 5242880 / 1024 gives 10240 KB.
    const double limitKb = 2.0 * FileSize / 1024;
    std::printf("median %.0f ms (goal <= 3000 ms): %s\n", median, median <= 3000 ? "met" : "NOT met");
    std::printf("worst peak growth %lld KB, largest file %lld KB (goal < %.0f KB): %s\n", worstGrowthKb,
                FileSize / 1024, limitKb, double(worstGrowthKb) < limitKb ? "met" : "NOT met");
    // The portal process is stopped and given up to 5 s to end before the bench returns.
    portal.terminate();
    portal.waitForFinished(5000);
    return 0;
}
