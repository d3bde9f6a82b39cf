#pragma once

#include "imbrel/ImbrelExport.h"

#include <QHash>
#include <QList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class PicSetDownload;
class QDeadlineTimer;
class TPicSetDownloadThread;

// The threads that fetch the picture sets' missing pictures, shared by every
// set of the process. A thread is made when a download finds none free, up to
// the limit, and then stays, waiting for the next download: its network
// manager, and so its connection to the portal, is kept from one picture to
// the next, so a page's pictures cost one round trip each and no thread or
// connection set-up. Downloads beyond the free threads wait their turn in
// order.
//
// The limit covers one page of cards at once (ten records, a picture and a
// flag each): a page whose pictures are all missing is fetched in one round
// trip. stop() ends every thread (the end of the program); a later download
// makes new ones.
class IMBREL_EXPORT PicSetDownloadPool final
{
    Q_DISABLE_COPY_MOVE(PicSetDownloadPool)

public:
    static constexpr int DefaultThreadLimit = 20;

    static PicSetDownloadPool& instance();

    // Queues the download; a free thread, or a new one within the limit, takes it.
    void submit(const std::shared_ptr<PicSetDownload>& download);
    // Takes a download that no thread has begun out of the queue and reports
    // it failed. False when a thread has it (or had it): its report follows.
    bool withdraw(const std::shared_ptr<PicSetDownload>& download);

    // Ends every thread: queued downloads are reported failed, those in
    // flight are cancelled, and the threads are joined until the deadline.
    // True when none is left running. Threads that outlive the deadline are
    // joined by a later stop or at the end of the process.
    bool stop(QDeadlineTimer deadline);

    // The threads alive now (those told to end and not yet joined too), and
    // those made over the process's life.
    int threadCount() const;
    int threadsMade() const { return m_made.load(); }

    // Applies to threads made afterwards (benchmarks compare pool sizes);
    // 0 = DefaultThreadLimit.
    void setThreadLimit(int limit);

    // For the pool's threads: the next download, waiting for one; null when
    // the thread is to end. done() frees the thread before the download's
    // report is written, so whoever sees the report finds the thread free.
    std::shared_ptr<PicSetDownload> next(const TPicSetDownloadThread* thread);
    void done(const TPicSetDownloadThread* thread);

private:
    PicSetDownloadPool() = default;
    ~PicSetDownloadPool();

    void startThread();
    bool joinRetired(QDeadlineTimer deadline);
    static void endOfApplication();

    // Standard rather than Qt's mutex and wait condition: the thread sanitizer
    // sees each of their locks and unlocks (Qt's wait condition unlocks inside
    // Qt's library, out of its sight, and the next lock reads as a double lock).
    mutable std::mutex m_mutex;
    std::condition_variable m_work;
    std::deque<std::shared_ptr<PicSetDownload>> m_queue;
    QList<TPicSetDownloadThread*> m_threads;                                         // taking downloads
    QList<TPicSetDownloadThread*> m_retired;                                         // told to end, not yet joined
    QHash<const TPicSetDownloadThread*, std::shared_ptr<PicSetDownload>> m_inFlight; // one per busy thread
    int m_limit = DefaultThreadLimit;
    bool m_postRoutineAdded = false;
    std::atomic_int m_made{0};
};
