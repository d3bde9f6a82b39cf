#include "services/PortalCall.h"

#include "services/ServicesLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSet>

#include <exception>

namespace {
// The calls whose thread objects exist; main thread only.
QSet<PortalCall*>& liveCalls()
{
    static QSet<PortalCall*> calls;
    return calls;
}
} // namespace

PortalCall* PortalCall::start(QObject* receiver, Work work, Done done)
{
    auto* call = new PortalCall(receiver, std::move(work), std::move(done));
    call->QThread::start();
    return call;
}

PortalCall::PortalCall(QObject* receiver, Work work, Done done)
    : m_receiver(receiver), m_work(std::move(work)), m_done(std::move(done))
{
    liveCalls().insert(this);
    // The thread object lives on the main thread: finished() arrives there queued.
    connect(this, &QThread::finished, this, &PortalCall::onFinished);
    // A receiver freed during the call cancels it (the completion would find it gone anyway).
    if (receiver)
        connect(receiver, &QObject::destroyed, this, &PortalCall::cancel);
}

PortalCall::~PortalCall()
{
    wait();
    liveCalls().remove(this);
}

void PortalCall::cancel()
{
    m_cancel = true;
}

void PortalCall::run()
{
    try {
        if (!m_cancel.load())
            m_work(&m_cancel);
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
        if (m_error.isEmpty())
            m_error = QStringLiteral("The portal call failed");
    } catch (...) {
        m_error = QStringLiteral("The portal call failed");
    }
}

void PortalCall::onFinished()
{
    // Both functions go before the object does: what they captured is
    // released on the main thread.
    Work work = std::move(m_work);
    Done done = std::move(m_done);
    work = nullptr;
    if (!m_cancel.load() && m_receiver && done) {
        try {
            done(m_error);
        } catch (const std::exception& e) {
            qCWarning(lcServices).noquote() << "A portal call's completion failed:" << QString::fromUtf8(e.what());
        }
    }
    deleteLater();
}

int PortalCall::liveCount()
{
    return int(liveCalls().size());
}

bool PortalCall::stopAll(int waitMs)
{
    const QList<PortalCall*> calls = liveCalls().values();
    for (PortalCall* call : calls)
        call->cancel();
    QDeadlineTimer deadline(waitMs);
    bool allEnded = true;
    for (PortalCall* call : calls) {
        if (!call->wait(deadline)) {
            allEnded = false;
            qCWarning(lcServices) << "A portal call did not end in time at exit";
            continue;
        }
        call->m_done = nullptr;
        call->m_work = nullptr;
        delete call;
    }
    return allEnded;
}
