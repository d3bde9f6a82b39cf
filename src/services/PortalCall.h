#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// One portal call made for a window, run on a worker thread so the window
// never waits on the network. The completion runs on the main thread, and
// only while the window (the receiver) still exists and the call was not
// cancelled; a window that closes or is freed during the call cancels it:
// the running request is aborted through the cancel flag and nothing of the
// call touches the window afterwards.
//
//   m_call = PortalCall::start(this,
//       [proxy](const std::atomic_bool* cancel) { proxy->setCancelFlag(cancel); ... },  // worker thread
//       [this](const QString& error) { ... });                                          // main thread
//
// The work throws to fail: the completion receives the exception's message,
// or for a SoapError or TransformError its plain text in the program's
// language, the technical message going to the log; whatever the
// work produces it leaves in objects the two functions share (a shared_ptr),
// never in the window. The calls run on a small pool of threads that stay
// alive between calls, so that a thread's network connections serve its next
// calls too. Calls still running when the program ends are cancelled and
// joined by stopAll().
class PortalCall final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PortalCall)

public:
    using Work = std::function<void(const std::atomic_bool* cancel)>;
    using Done = std::function<void(const QString& error)>;

    // Main thread. receiver: the window the completion belongs to.
    static PortalCall* start(QObject* receiver, Work work, Done done);

    // Main thread: the completion will not run; the request in flight is aborted.
    void cancel();
    bool isCancelled() const;

    // Calls not yet released (running, queued, or finished with the completion pending).
    static int liveCount();
    // Cancels every call and waits for the pool's threads, at most waitMs in
    // all, then ends them. Main thread, at the end of the program. True when
    // nothing is left running.
    static bool stopAll(int waitMs);

private:
    struct State;

    PortalCall(QObject* receiver, Done done);
    ~PortalCall() override;
    void onFinished();

    QPointer<QObject> m_receiver;
    Done m_done;
    std::shared_ptr<State> m_state;
};
