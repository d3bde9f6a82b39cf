#include "SoakWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>

#include <sys/syscall.h>
#include <unistd.h>

ResourceSample ResourceSample::current()
{
    ResourceSample sample;
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        // "size resident shared ...", in pages
        const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
        if (fields.size() > 1)
            sample.residentBytes = fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE);
    }
    // The listing's own descriptor is among the entries; it is there in every sample alike.
    sample.descriptors = int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
    return sample;
}

qint64 ResourceSample::peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) // "VmHWM:   123456 kB"
            return line.mid(6).simplified().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

QString ResourceSample::descriptorKinds()
{
    QMap<QString, int> kinds;
    const QDir folder(QStringLiteral("/proc/self/fd"));
    for (const QString& entry : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        QString target = QFile::symLinkTarget(folder.filePath(entry));
        if (target.isEmpty())
            target = QFileInfo(folder.filePath(entry)).symLinkTarget();
        // "socket:[1234]" and "pipe:[99]" by their kind; files by their name.
        const int bracket = target.indexOf(QLatin1String(":["));
        if (bracket > 0)
            target = target.left(bracket);
        ++kinds[target.section(QLatin1Char('/'), -1)];
    }
    QStringList parts;
    for (auto it = kinds.begin(); it != kinds.end(); ++it)
        parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    return parts.join(QStringLiteral(", "));
}

QString ResourceBound::breach(const ResourceSample& first, const ResourceSample& sample) const
{
    QStringList found;
    const qint64 memoryLimit = first.residentBytes + extraBytes + qint64(double(first.residentBytes) * extraShare);
    if (sample.residentBytes > memoryLimit)
        found << QStringLiteral("resident memory %1 MiB over the bound %2 MiB")
                     .arg(sample.residentBytes / 1048576)
                     .arg(memoryLimit / 1048576);
    if (sample.descriptors > first.descriptors + extraDescriptors)
        found << QStringLiteral("%1 open descriptors over the bound %2")
                     .arg(sample.descriptors)
                     .arg(first.descriptors + extraDescriptors);
    return found.join(QStringLiteral("; "));
}

QString ResourceBound::describe() const
{
    return QStringLiteral("first block + %1 MiB + %2%, descriptors first block + %3")
        .arg(extraBytes / 1048576)
        .arg(int(extraShare * 100))
        .arg(extraDescriptors);
}

StallWatch::StallWatch(std::function<QString()> current, QObject* parent)
    : QObject(parent), m_current(std::move(current))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &StallWatch::tick);
}

void StallWatch::start()
{
    m_waitAtTick = runQueueWaitNs();
    m_sinceTick.start();
    m_timer.start();
}

qint64 StallWatch::runQueueWaitNs()
{
    // "<time on the processor> <time waiting for one> <time slices>", in ns.
    static const QString path = QStringLiteral("/proc/self/task/%1/schedstat").arg(qint64(syscall(SYS_gettid)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().simplified().split(' ').value(1).toLongLong();
}

void StallWatch::tick()
{
    const double rawMs = double(m_sinceTick.nsecsElapsed()) / 1e6 - TickMs;
    m_sinceTick.restart();
    const qint64 wait = runQueueWaitNs();
    const double waitedMs = double(wait - m_waitAtTick) / 1e6;
    m_waitAtTick = wait;
    const double stallMs = std::max(0.0, rawMs - waitedMs);
    m_longestRawMs = std::max(m_longestRawMs, rawMs);
    if (stallMs >= StallReportMs && m_stalls.size() < 1000)
        m_stalls.append({stallMs, m_current ? m_current() : QString()});
    if (stallMs > m_longestMs) {
        m_longestMs = stallMs;
        m_longestDuring = m_current ? m_current() : QString();
    }
}

QStringList StallWatch::over(double limitMs) const
{
    QStringList list;
    for (const Stall& stall : m_stalls) {
        if (stall.ms > limitMs && list.size() < 10)
            list << QStringLiteral("%1 ms during %2").arg(qRound(stall.ms)).arg(stall.during);
    }
    return list;
}

int StallWatch::countOver(double limitMs) const
{
    return int(std::count_if(m_stalls.begin(), m_stalls.end(), [limitMs](const Stall& s) { return s.ms > limitMs; }));
}
