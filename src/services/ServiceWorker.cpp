#include "services/ServiceWorker.h"

ServiceWorker::ServiceWorker(QObject* parent) : QThread(parent)
{
    // The worker object lives on the creating (main) thread, so finished(),
    // emitted by the thread as it ends, reaches onFinished() queued there.
    connect(this, &QThread::finished, this, &ServiceWorker::onFinished);
}

ServiceWorker::~ServiceWorker()
{
    // Only reached through deleteLater() after finished(), or by an owner
    // that waits for the thread; never while run() is still going.
    wait();
}

void ServiceWorker::stop()
{
    disconnect(this, &ServiceWorker::completed, nullptr, nullptr);
    m_stop = true;
}

void ServiceWorker::onFinished()
{
    if (!m_stop.load()) {
        completeOnMainThread();
        Q_EMIT completed();
    }
    deleteLater();
}
