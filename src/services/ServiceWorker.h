#pragma once

#include <QThread>

#include <atomic>

// Base of the service workers: a thread that runs once, hands its result to
// the main thread and frees itself.
//
// Create the worker on the main thread without starting it, connect a
// handler to completed(), then start() it. When run() has returned,
// completed() is emitted on the main thread, and only then is the worker
// deleted (deleteLater). A creator that goes away first calls stop(): its
// handlers are detached, the worker skips its remaining steps (a running call
// is aborted) and frees itself as usual.
class ServiceWorker : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServiceWorker)

public:
    ~ServiceWorker() override;

    void stop(); // main thread
    bool stopRequested() const { return m_stop.load(); }

Q_SIGNALS:
    // Main thread, after the work, before the worker is freed.
    void completed();

protected:
    explicit ServiceWorker(QObject* parent = nullptr);

    // Main thread, before completed(); not called after stop().
    virtual void completeOnMainThread() {}
    const std::atomic_bool* stopFlag() const { return &m_stop; }

private:
    void onFinished();

    std::atomic_bool m_stop{false};
};
