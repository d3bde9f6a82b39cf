/*
 * Runs the shared download pool. submit() queues a download and starts a thread when the queue
 * outgrows the free threads. Each thread loops on next() and done(), and withdraw() pulls back
 * work that has not begun. All lists are kept under one std::mutex, and m_work wakes idle threads.
 * stop() retires every thread, fails the queued downloads, cancels those in flight and joins the
 * threads within a deadline; threads not yet joined wait in m_retired for a later stop.
 */
#include "imbrel/PicSetDownloadPool.h"

#include "imbrel/ImbrelLog.h"
#include "imbrel/PicSetDownload.h"
#include "imbrel/TPicSetDownloadThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>

namespace {
constexpr int EndOfProcessWaitMs = 2000;

// Joins the pool's threads when the library goes without an application
// object having ended them first.
struct EndOfLibrary
{
    ~EndOfLibrary() { PicSetDownloadPool::instance().stop(QDeadlineTimer(EndOfProcessWaitMs)); }
};
} // namespace

PicSetDownloadPool& PicSetDownloadPool::instance()
{
    // Never destroyed: a thread that outlives every bound must still find
    // its pool when its transfer finally gives up.
    static PicSetDownloadPool* const pool = new PicSetDownloadPool;
    // Built after the pool, so its destructor stops the pool when the library's statics are
    // destroyed.
    static EndOfLibrary endOfLibrary;
    return *pool;
}

PicSetDownloadPool::~PicSetDownloadPool() = default;

void PicSetDownloadPool::endOfApplication()
{
    PicSetDownloadPool& pool = instance();
    {
        std::lock_guard<std::mutex> lock(pool.m_mutex);
        pool.m_postRoutineAdded = false; // the next application object adds it again
    }
    pool.stop(QDeadlineTimer(EndOfProcessWaitMs));
}

void PicSetDownloadPool::submit(const std::shared_ptr<PicSetDownload>& download)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_queue.push_back(download);
    // Example: 3 threads with 2 in flight leave 1 free; with 2 queued after this push, 2 > 1, so a
    // fourth thread starts if it is under the limit.
    const qsizetype free = m_threads.size() - m_inFlight.size();
    if (qsizetype(m_queue.size()) > free && m_threads.size() < m_limit)
        startThread();
    m_work.notify_one();
}

void PicSetDownloadPool::startThread()
{
    // The threads have to end before the application object does: the
    // network managers they keep belong to it.
    if (!m_postRoutineAdded && QCoreApplication::instance()) {
        qAddPostRoutine(&PicSetDownloadPool::endOfApplication);
        m_postRoutineAdded = true;
    }
    auto* thread = new TPicSetDownloadThread(*this);
    m_threads.append(thread);
    ++m_made;
    thread->start();
}

bool PicSetDownloadPool::withdraw(const std::shared_ptr<PicSetDownload>& download)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Found only while still queued; once next() has popped it, the thread that took it writes
        // its report.
        const auto it = std::find(m_queue.begin(), m_queue.end(), download);
        if (it == m_queue.end())
            return false;
        m_queue.erase(it);
    }
    // Reported outside the pool's lock, since publish takes the download's own mutex.
    download->publish(false);
    return true;
}

std::shared_ptr<PicSetDownload> PicSetDownloadPool::next(const TPicSetDownloadThread* thread)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Checked on every wake-up, so a retired thread ends even while downloads remain queued.
        if (thread->retired())
            return nullptr;
        if (!m_queue.empty()) {
            std::shared_ptr<PicSetDownload> download = std::move(m_queue.front());
            m_queue.pop_front();
            // Recorded so stop() can cancel it while the thread is working.
            m_inFlight.insert(thread, download);
            return download;
        }
        // A spurious wake-up just loops back to the checks.
        m_work.wait(lock);
    }
}

void PicSetDownloadPool::done(const TPicSetDownloadThread* thread)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_inFlight.remove(thread);
}

bool PicSetDownloadPool::stop(QDeadlineTimer deadline)
{
    std::deque<std::shared_ptr<PicSetDownload>> queued;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Taken whole, so no thread can pop a download after this point; the taken downloads are
        // failed below, outside the lock.
        queued.swap(m_queue);
        for (TPicSetDownloadThread* thread : std::as_const(m_threads)) {
            thread->retire();
            m_retired.append(thread);
        }
        // Emptied so a later submit() starts fresh threads.
        m_threads.clear();
        for (const std::shared_ptr<PicSetDownload>& download : std::as_const(m_inFlight))
            download->cancel();
        // Idle threads wake, see retired() and get null from next().
        m_work.notify_all();
    }
    for (const std::shared_ptr<PicSetDownload>& download : queued)
        download->publish(false);
    return joinRetired(deadline);
}

bool PicSetDownloadPool::joinRetired(QDeadlineTimer deadline)
{
    QList<TPicSetDownloadThread*> retired;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Waited on without the lock; threads not joined go back to m_retired for a later call.
        retired.swap(m_retired);
    }
    QList<TPicSetDownloadThread*> left;
    for (TPicSetDownloadThread* thread : retired) {
        if (thread->wait(deadline))
            delete thread;
        else
            left.append(thread);
    }
    if (left.isEmpty())
        return true;
    ImbrelLog::error(QStringLiteral("%1 picture download threads did not end in time").arg(left.size()));
    std::unique_lock<std::mutex> lock(m_mutex);
    // Appended rather than assigned, so any thread retired meanwhile is kept.
    m_retired += left;
    return false;
}

int PicSetDownloadPool::threadCount() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return int(m_threads.size() + m_retired.size());
}

void PicSetDownloadPool::setThreadLimit(int limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Zero or a negative value restores DefaultThreadLimit; threads already above a lowered limit
    // remain.
    m_limit = limit > 0 ? limit : DefaultThreadLimit;
}
