/*
 * Runs the pool's worker loop: takes downloads until the pool returns none, fetches each, tells
 * the pool the thread is free, then publishes the outcome.
 */
#include "imbrel/TPicSetDownloadThread.h"

#include "imbrel/PicSetDownload.h"
#include "imbrel/PicSetDownloadPool.h"

TPicSetDownloadThread::TPicSetDownloadThread(PicSetDownloadPool& pool) : m_pool(pool)
{
    setObjectName(QStringLiteral("TPicSetDownloadThread"));
}

TPicSetDownloadThread::~TPicSetDownloadThread()
{
    wait();
}

void TPicSetDownloadThread::run()
{
    while (std::shared_ptr<PicSetDownload> download = m_pool.next(this)) {
        const bool success = download->fetch();
        m_pool.done(this);
        download->publish(success);
    }
}
