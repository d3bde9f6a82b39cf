#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// What a process holds: resident memory and open file descriptors.
struct ResourceSample
{
    qint64 residentBytes = 0;
    int descriptors = 0;

    // This process, from /proc/self/statm and /proc/self/fd.
    static ResourceSample current();
    // The most resident memory this process has had (VmHWM of /proc/self/status).
    static qint64 peakResidentBytes();
    // The open descriptors by what they are ("socket 12, anon_inode:[eventfd] 9, /path 1"), for a breach's report.
    static QString descriptorKinds();
};

// How far the samples after the first block may stray from it: memory by a
// fixed amount plus a share of the first block's, descriptors by a count.
// Descriptors come and go with the work under way: each worker thread has its
// own event loop (an eventfd) and its own network manager, which keeps up to
// six connections to the portal open for reuse; a leak of one per window or
// call passes any fixed allowance within the hour.
struct ResourceBound
{
    qint64 extraBytes = 64LL * 1024 * 1024;
    double extraShare = 0.25;
    int extraDescriptors = 32;

    // The breach of sample against first, described; empty when within the bound.
    QString breach(const ResourceSample& first, const ResourceSample& sample) const;
    QString describe() const;
};

// Main-thread stalls, measured by a timer that looks at its own lateness.
// The time the thread stood ready to run but the machine gave it no
// processor (the scheduler's run-queue wait, /proc/self/task/<id>/schedstat)
// is taken off: several builds share this machine, and their load is not the
// program's stall. The raw lateness is kept as well.
class StallWatch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StallWatch)

public:
    static constexpr int TickMs = 10;

    // current() names what the driver is doing, for the report of the longest stall.
    explicit StallWatch(std::function<QString()> current, QObject* parent = nullptr);

    void start();
    void stop() { m_timer.stop(); }

    double longestMs() const { return m_longestMs; }       // the run-queue wait taken off
    double longestRawMs() const { return m_longestRawMs; } // as the clock saw it
    QString longestDuring() const { return m_longestDuring; }
    // Stalls over limitMs, each "123 ms during <what>", the first ones only.
    QStringList over(double limitMs) const;
    int countOver(double limitMs) const;

private:
    void tick();
    static qint64 runQueueWaitNs(); // of the calling thread; 0 where the kernel does not tell

    std::function<QString()> m_current;
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_waitAtTick = 0;
    double m_longestMs = 0;
    double m_longestRawMs = 0;
    QString m_longestDuring;
    struct Stall
    {
        double ms;
        QString during;
    };
    QList<Stall> m_stalls; // every one over StallReportMs
    static constexpr double StallReportMs = 50;
};
