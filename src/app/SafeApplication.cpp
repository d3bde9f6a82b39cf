#include "app/SafeApplication.h"

#include "app/AppLog.h"
#include "dovra/StoneNameIndex.h"
#include "imbrel/Imbrel.h"
#include "platform/DetachedThreads.h"
#include "platform/DiagnosticLog.h"
#include "services/PortalCall.h"
#include "ui/CommonMethod.h"
#include "ui/MessageBox.h"
#include "update/TStoneDownLoadThread.h"

#include <QDeadlineTimer>
#include <QThread>

#include <QMutex>

#include <atomic>
#include <exception>

namespace {
std::atomic<int> g_failures{0};
QMutex g_lastFailureMutex; // a worker's event loop reports through notify() too
QString g_lastFailure;
} // namespace

SafeApplication::SafeApplication(int& argc, char** argv) : QApplication(argc, argv) {}

SafeApplication::~SafeApplication() = default;

bool SafeApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportHandlerFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        reportHandlerFailure(QStringLiteral("An unexpected error occurred."));
    }
    return false;
}

void SafeApplication::reportHandlerFailure(const QString& message)
{
    DiagnosticLog::error(lcApp(), DiagnosticLog::where(u"SafeApplication", u"notify"), message);
    {
        const QMutexLocker lock(&g_lastFailureMutex);
        g_lastFailure = message;
    }
    ++g_failures;
    // Shown only on the main thread, and never from inside a box that is itself failing.
    static bool showing = false;
    if (showing || !QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    showing = true;
    try {
        MessageBox::error(nullptr, message);
    } catch (...) {
    }
    showing = false;
}

int SafeApplication::handlerFailureCount()
{
    return g_failures;
}

QString SafeApplication::lastHandlerFailure()
{
    const QMutexLocker lock(&g_lastFailureMutex);
    return g_lastFailure;
}

bool SafeApplication::stopBackgroundWork(int waitMs)
{
    QDeadlineTimer deadline(waitMs);
    const bool callsEnded = PortalCall::stopAll(int(deadline.remainingTime()));
    const bool picturesEnded = Imbrel::stopAll(int(qMax<qint64>(deadline.remainingTime(), 0)));
    const bool loadsEnded = CommonMethod::StopPictureLoads(int(qMax<qint64>(deadline.remainingTime(), 0)));
    // The catalogue check stops at its next SQLite steps once cancelled.
    const bool stoneDataEnded = StopStoneDownloads(int(qMax<qint64>(deadline.remainingTime(), 0)));
    StoneNameIndex::instance().stop(); // a build checks for the stop between rows
    // Counts of windows already closed end on their own, within SQLite steps.
    const bool countsEnded = DetachedThreads::waitForAll(int(qMax<qint64>(deadline.remainingTime(), 0)));
    return callsEnded && picturesEnded && loadsEnded && stoneDataEnded && countsEnded;
}
