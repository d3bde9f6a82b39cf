/*
 * Holds the process's single picture set and the bookkeeping of its threads. PicCdsSet, on the
 * main thread, deletes any current TPicSetType and starts a new one, and CheckThreadFreed detaches
 * it. Workers register under workersMutex, downloads change an atomic count, and liveThreadCount
 * sums both. stopAll, and the post routine added with the first set, delete the current set, stop
 * and join the registered workers, and then stop the download pool, all under one deadline.
 */
#include "imbrel/Mothe.h"

#include "imbrel/Imbrel.h"
#include "imbrel/ImbrelLog.h"
#include "imbrel/PicSetDownloadPool.h"
#include "imbrel/TPicSetThread.h"
#include "imbrel/TPicSetType.h"
#include "platform/ClientDataSet.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProgressBar>
#include <QSet>
#include <QThread>

#include <atomic>

namespace Imbrel {

QMutex ACS;
bool CanEdit = false;
QString GlobalTaskGuid;

namespace {
// Owned here: a new set or stopAndJoin deletes it.
TPicSetType* PicSetType = nullptr;
// Downloads made and not yet reported, which liveThreadCount() adds to the worker count.
std::atomic_int downloads{0};

// Built on first use, whatever the order of static initialisation.
QMutex& workersMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<TPicSetThread*>& workers()
{
    static QSet<TPicSetThread*> set;
    return set;
}

bool stopAndJoin(int waitMs)
{
    delete PicSetType;
    PicSetType = nullptr;
    // Copied under the lock and used without it, so the long waits below never block registration
    // or liveThreadCount().
    QList<TPicSetThread*> running;
    {
        QMutexLocker lock(&workersMutex());
        running = workers().values();
    }
    // Every worker is asked to stop before any is waited on, so they all wind down together under
    // the one deadline.
    for (TPicSetThread* worker : running)
        worker->requestStop();
    QDeadlineTimer deadline(waitMs);
    bool allEnded = true;
    for (TPicSetThread* worker : running) {
        // A worker still running is neither deleted nor deregistered, so it still counts as live.
        if (!worker->wait(deadline)) {
            allEnded = false;
            ImbrelLog::error(QStringLiteral("A picture worker did not end in time"));
            continue;
        }
        delete worker;
    }
    // The download threads outlive the sets; at the end they go too.
    return PicSetDownloadPool::instance().stop(deadline) && allEnded;
}

// At the end of the process: end the current set and join every worker still
// running, so that no picture thread outlives the application object.
void endOfProcess()
{
    stopAndJoin(2000);
    QMutexLocker lock(&ACS);
    GlobalTaskGuid.clear();
}

void ensureEndOfProcessRoutine()
{
    static bool added = false;
    if (!added) {
        qAddPostRoutine(endOfProcess);
        added = true;
    }
}

bool onMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

TPicSetType* currentPicSet()
{
    return PicSetType;
}

void workerCreated(TPicSetThread* worker)
{
    QMutexLocker lock(&workersMutex());
    workers().insert(worker);
}

void workerDestroyed(TPicSetThread* worker)
{
    QMutexLocker lock(&workersMutex());
    workers().remove(worker);
}

void downloadPending()
{
    ++downloads;
}

void downloadReported()
{
    --downloads;
}

bool stopAll(int waitMs)
{
    // Called from any other thread, nothing is stopped.
    if (!onMainThread())
        return false;
    return stopAndJoin(waitMs);
}

int liveThreadCount()
{
    QMutexLocker lock(&workersMutex());
    return int(workers().size()) + downloads.load();
}

} // namespace Imbrel

void PicCdsSet(ClientDataSet* Cds, const QString& UrlField, QProgressBar* Bar, bool OnLine, bool* POk)
{
    using namespace Imbrel;
    if (!Cds || !Cds->isActive() || Cds->isEmpty())
        return;
    if (!onMainThread()) {
        ImbrelLog::error(QStringLiteral("PicCdsSet called off the main thread; ignored"));
        return;
    }
    ensureEndOfProcessRoutine();
    try {
        // A maximum of 0 shows the bar as busy.
        if (Bar)
            Bar->setMaximum(0);
        // A new set ends the previous one, whichever window started it.
        delete PicSetType;
        // Cleared first, so a throwing constructor leaves no pointer to the deleted set.
        PicSetType = nullptr;
        PicSetType = new TPicSetType(Cds, UrlField, Bar, OnLine, POk);
        PicSetType->BeginPicSet();
    } catch (const std::exception& e) {
        ImbrelLog::error(QStringLiteral("PicCdsSet: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        ImbrelLog::error(QStringLiteral("PicCdsSet failed"));
    }
}

void CheckThreadFreed()
{
    try {
        if (Imbrel::PicSetType)
            Imbrel::PicSetType->detachIfRunning();
    } catch (...) {
        ImbrelLog::error(QStringLiteral("CheckThreadFreed failed"));
    }
}
