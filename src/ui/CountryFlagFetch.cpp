#include "ui/CountryFlagFetch.h"

#include "imbrel/Imbrel.h"
#include "platform/DataLocation.h"
#include "platform/DiagnosticLog.h"
#include "ui/UiLog.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <exception>

struct CountryFlagFetch::Progress
{
    std::atomic_bool cancel{false};
    std::atomic_int fetched{0};
    std::atomic_int remaining{0};
    int missing = 0;
};

CountryFlagFetch::CountryFlagFetch(QObject* parent)
    : QObject(parent), m_progress(std::make_shared<Progress>()), m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setMaxThreadCount(FetchThreads);
}

CountryFlagFetch::~CountryFlagFetch()
{
    // The tasks post to this object: they end before it does.
    cancel();
    m_pool->waitForDone();
}

int CountryFlagFetch::start(int boundMs)
{
    Q_ASSERT(!m_started);
    m_started = true;
    const QString folder = DataLocation::cacheFolder(QStringLiteral("country/"));
    QList<int> missing;
    for (int n = 0; n < CountryCount; ++n) {
        if (!QFileInfo::exists(folder + QString::number(n) + QStringLiteral(".jpg")))
            missing << n;
    }
    m_progress->missing = int(missing.size());
    m_progress->remaining = int(missing.size());
    if (missing.isEmpty())
        return 0;

    QTimer::singleShot(boundMs, this, [this] {
        if (isRunning())
            DiagnosticLog::note(lcUi(), QStringLiteral("CountryFlagFetch: bound reached, the rest is given up"));
        cancel();
    });
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    const std::shared_ptr<Progress> progress = m_progress;
    for (const int n : std::as_const(missing)) {
        m_pool->start([this, progress, clock, folder, n] {
            bool arrived = false;
            if (!progress->cancel.load()) {
                SaveImageLimits limits;
                limits.timeoutMs = RequestTimeoutMs;
                limits.cancel = &progress->cancel;
                try {
                    arrived =
                        SaveImage(QStringLiteral("Images/Country/%1.jpg").arg(n), folder, QString::number(n), limits);
                } catch (const std::exception&) {
                    // A flag that cannot be had now is fetched at the next start.
                }
            }
            if (arrived) {
                ++progress->fetched;
                const QString file = folder + QString::number(n) + QStringLiteral(".jpg");
                QMetaObject::invokeMethod(
                    this,
                    [this, n, file] {
                        Q_EMIT flagArrived(n, file);
                        Q_EMIT CountryFlagArrivals::instance().arrived(file);
                    },
                    Qt::QueuedConnection);
            }
            if (--progress->remaining == 0) {
                const int fetched = progress->fetched.load();
                DiagnosticLog::note(lcUi(), QStringLiteral("CountryFlagFetch: %1 of %2 missing flags fetched in %3 ms")
                                                .arg(fetched)
                                                .arg(progress->missing)
                                                .arg(clock->elapsed()));
                QMetaObject::invokeMethod(
                    this, [this, fetched, missing = progress->missing] { Q_EMIT finished(fetched, missing); },
                    Qt::QueuedConnection);
            }
        });
    }
    return int(missing.size());
}

void CountryFlagFetch::cancel()
{
    m_progress->cancel = true;
}

bool CountryFlagFetch::isRunning() const
{
    return m_progress->remaining.load() > 0;
}

bool CountryFlagFetch::wait(int waitMs)
{
    return m_pool->waitForDone(waitMs);
}

int CountryFlagFetch::missingCount() const
{
    return m_progress->missing;
}

int CountryFlagFetch::fetchedCount() const
{
    return m_progress->fetched.load();
}

CountryFlagArrivals& CountryFlagArrivals::instance()
{
    static CountryFlagArrivals arrivals;
    return arrivals;
}
