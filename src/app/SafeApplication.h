#pragma once

#include <QApplication>

// The program's application object. An exception that leaves an event
// handler or a slot is caught here, where every event is delivered: it is
// logged and shown in a message box, and the program goes on (without this,
// an exception crossing the event loop ends the program).
class SafeApplication final : public QApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SafeApplication)

public:
    SafeApplication(int& argc, char** argv);
    ~SafeApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Logs and shows a failure of an event handler; what notify() does with one.
    static void reportHandlerFailure(const QString& message);
    // The failures reported since the start, and the last one's message: a
    // long unattended run (the soak driver) counts them instead of reading boxes.
    static int handlerFailureCount();
    static QString lastHandlerFailure();

    // The end of the program: picture sets, portal calls, stone data
    // downloads and the search index's build still running are stopped and
    // joined, and the searches' counts awaited, within waitMs, so that a
    // hanging portal never keeps the program alive. True when every thread has ended.
    static bool stopBackgroundWork(int waitMs);
};
