#include "services/PortalCall.h"

#include "platform/ProgramTexts.h"
#include "services/ServicesLog.h"
#include "services/SoapError.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QSet>
#include <QThreadPool>

#include <exception>

// What the worker and the main thread share for one call.
struct PortalCall::State
{
    std::atomic_bool cancel{false};
    Work work;
    QString error; // written by the worker before it posts the completion
};

namespace {

// A window's three lists, the compare window's twelve counts (four stones, three
// lists each, all at once), the message windows, and room to spare.
constexpr int PoolThreads = 16;

// The calls not yet released; main thread only.
QSet<PortalCall*>& liveCalls()
{
    static QSet<PortalCall*> calls;
    return calls;
}

// The threads the calls run on; made on first use, ended by stopAll().
QThreadPool*& pool()
{
    static QThreadPool* threads = nullptr;
    return threads;
}

QThreadPool* ensurePool()
{
    if (!pool()) {
        pool() = new QThreadPool;
        pool()->setMaxThreadCount(PoolThreads);
        pool()->setExpiryTimeout(-1); // threads, and their connections, stay for the next call
        // Whatever ends the application, the pool's threads end before it.
        qAddPostRoutine([] { PortalCall::stopAll(2000); });
    }
    return pool();
}

QString failureText(const char* what)
{
    const QString text = what ? QString::fromUtf8(what) : QString();
    return text.isEmpty() ? ProgramTexts::text(QStringLiteral("PortalCallFailed")) : text;
}

} // namespace

PortalCall* PortalCall::start(QObject* receiver, Work work, Done done)
{
    auto* call = new PortalCall(receiver, std::move(done));
    std::shared_ptr<State> state = call->m_state;
    state->work = std::move(work);
    ensurePool()->start([state, call] {
        try {
            if (!state->cancel.load())
                state->work(&state->cancel);
        } catch (const SoapError& e) {
            // The window tells the user the cause in plain words; the details (addresses, the
            // transport's error) are for the log.
            qCWarning(lcServices).noquote() << "A portal call failed:" << e.message();
            state->error = e.plainText();
        } catch (const TransformError& e) {
            qCWarning(lcServices).noquote() << "A portal answer could not be read:" << e.message();
            state->error = ProgramTexts::text(QStringLiteral("ServiceBadAnswer"));
        } catch (const std::exception& e) {
            state->error = failureText(e.what());
        } catch (...) {
            state->error = failureText(nullptr);
        }
        // The call object lives until its completion has run: this is the
        // worker's last use of it.
        QMetaObject::invokeMethod(call, &PortalCall::onFinished, Qt::QueuedConnection);
    });
    return call;
}

PortalCall::PortalCall(QObject* receiver, Done done)
    : m_receiver(receiver), m_done(std::move(done)), m_state(std::make_shared<State>())
{
    liveCalls().insert(this);
    // A receiver freed during the call cancels it (the completion would find it gone anyway).
    if (receiver)
        connect(receiver, &QObject::destroyed, this, &PortalCall::cancel);
}

PortalCall::~PortalCall()
{
    liveCalls().remove(this);
}

void PortalCall::cancel()
{
    m_state->cancel = true;
}

bool PortalCall::isCancelled() const
{
    return m_state->cancel.load();
}

void PortalCall::onFinished()
{
    // What the work captured is released here, on the main thread.
    m_state->work = nullptr;
    Done done = std::move(m_done);
    if (!m_state->cancel.load() && m_receiver && done) {
        try {
            done(m_state->error);
        } catch (const std::exception& e) {
            qCWarning(lcServices).noquote() << "A portal call's completion failed:" << failureText(e.what());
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
    QThreadPool* threads = pool();
    if (threads) {
        threads->clear(); // calls not started yet never start
        if (!threads->waitForDone(waitMs)) {
            qCWarning(lcServices) << "Portal calls did not end in time at exit";
            return false;
        }
        // The threads end here, while the application still exists.
        delete threads;
        pool() = nullptr;
    }
    for (PortalCall* call : calls) {
        if (liveCalls().contains(call))
            delete call; // its completion, still queued, goes with it
    }
    return true;
}
