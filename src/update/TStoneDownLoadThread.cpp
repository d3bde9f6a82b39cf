#include "update/TStoneDownLoadThread.h"

#include "platform/DataLocation.h"
#include "platform/PortalConfig.h"
#include "update/StoneDataUpdate.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QProgressBar>

#include <limits>

TStoneDownLoadThread::TStoneDownLoadThread(QProgressBar* Bar, const QString& Url, const QString& SavePath,
                                           const QString& SaveFileName, QObject* parent)
    : QThread(parent), ABar(Bar), AUrl(Url), ASavePath(SavePath), ASaveFileName(SaveFileName)
{
    if (!ASavePath.endsWith(QLatin1Char('/')))
        ASavePath += QLatin1Char('/');
}

TStoneDownLoadThread::~TStoneDownLoadThread()
{
    m_cancel = true;
    wait();
}

void TStoneDownLoadThread::SetBarProI(qint64 I)
{
    ADataCount = I;
    SetBarPro();
}

void TStoneDownLoadThread::SetBarPro()
{
    const qint64 count = ADataCount;
    const int scale = m_scale;
    // Queued, never waited for: the main thread may be waiting for this thread to end.
    QMetaObject::invokeMethod(
        this,
        [this, count, scale] {
            if (ABar && ABar->maximum() > 0)
                ABar->setValue(int(qMin<qint64>(count >> scale, ABar->maximum())));
        },
        Qt::QueuedConnection);
}

void TStoneDownLoadThread::run()
{
    StoneDataUpdate::Progress progress;
    progress.begin = [this](qint64 total) {
        int scale = 0;
        while ((total >> scale) > std::numeric_limits<int>::max())
            ++scale;
        m_scale = scale;
        QMetaObject::invokeMethod(
            this,
            [this, total, scale] {
                if (!ABar)
                    return;
                ABar->setValue(0);
                ABar->setMaximum(int(total >> scale));
                ABar->show();
            },
            Qt::QueuedConnection);
    };
    progress.work = [this](qint64 received) { SetBarProI(received); };
    progress.end = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (ABar)
                    ABar->hide();
            },
            Qt::QueuedConnection);
    };
    const StoneDataUpdate::Downloaded downloaded =
        StoneDataUpdate::download(QUrl(AUrl), ASavePath, progress, &m_cancel);
    if (m_cancel) {
        // A checked catalogue stays waiting: the next start installs it (StoneDataUpdate::installLeftOver).
        if (!downloaded.isCatalogue)
            QFile::remove(downloaded.unpackedFile);
        return;
    }
    // The application object outlives every window: the finish runs even when the catalogue window closed.
    QMetaObject::invokeMethod(
        qApp, [downloaded] { StoneDataUpdate::finishInMainWindow(downloaded); }, Qt::QueuedConnection);
}

namespace {
QList<QPointer<TStoneDownLoadThread>>& stoneDownloads()
{
    static QList<QPointer<TStoneDownLoadThread>> downloads;
    return downloads;
}
} // namespace

void StartStoneDownLoad(QProgressBar* Bar, const QString& Url, const QString& SavePath, const QString& SaveFileName)
{
    // Not owned by the gauge's window: a window's destructor must not wait for
    // a check that may take long. Closing the window only cancels.
    auto* thread = new TStoneDownLoadThread(Bar, Url, SavePath, SaveFileName);
    if (Bar)
        QObject::connect(Bar->window(), &QObject::destroyed, thread, &TStoneDownLoadThread::cancel);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QList<QPointer<TStoneDownLoadThread>>& downloads = stoneDownloads();
    downloads.removeAll(nullptr);
    downloads.append(thread);
    thread->start();
}

bool StopStoneDownloads(int waitMs)
{
    QList<QPointer<TStoneDownLoadThread>> downloads = stoneDownloads();
    stoneDownloads().clear();
    for (const QPointer<TStoneDownLoadThread>& download : downloads) {
        if (download)
            download->cancel();
    }
    QDeadlineTimer deadline(waitMs);
    bool allEnded = true;
    for (const QPointer<TStoneDownLoadThread>& download : downloads) {
        if (!download)
            continue;
        if (!download->wait(deadline)) {
            allEnded = false;
            continue;
        }
        delete download.data();
    }
    return allEnded;
}

void StartStoneDataDownload(QProgressBar* bar)
{
    // The package unpacks into Data/ below where this program writes (the user's
    // data folder in an installation the package tool owns).
    DataLocation::writeFolder(QStringLiteral("Data/"));
    StartStoneDownLoad(bar, PortalConfig::baseUrl() + QStringLiteral("Varnelle/Data/Stones.rar"),
                       DataLocation::writeRoot(), QStringLiteral("Stone"));
}
