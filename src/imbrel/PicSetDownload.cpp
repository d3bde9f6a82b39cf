/*
 * Runs one picture download and reports its result once. The constructor counts it as pending, and
 * fetch() tries SaveImage up to twice on a pool thread. publish() then sets the report, removes it
 * from the count, wakes any waitReported() callers and releases the shared semaphore.
 */
#include "imbrel/PicSetDownload.h"

#include "imbrel/Imbrel.h"
#include "imbrel/ImbrelLog.h"
#include "imbrel/Mothe.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSemaphore>

#include <chrono>

PicSetDownload::PicSetDownload(const QString& PicListValue, int RowNo, const QString& TaskGuid, const QString& PicPath,
                               const QString& SavePath, const QString& FileName, std::shared_ptr<QSemaphore> reported)
    : TaskGuid(TaskGuid), RowNo(RowNo), PicPath(PicPath), SavePath(SavePath), FileName(FileName),
      PicListValue(PicListValue), m_reported(std::move(reported))
{
    // Counted while still queued; publish() or the destructor removes it from the count exactly
    // once.
    Imbrel::downloadPending();
}

PicSetDownload::~PicSetDownload()
{
    // A download dropped unreported (the pool went at the end of the process)
    // no longer counts as running.
    if (m_report.load() == Running)
        Imbrel::downloadReported();
}

bool PicSetDownload::fetch()
{
    // Cancelled before its thread began: nothing is fetched and the result is failure.
    if (m_cancel.load())
        return false;
    SaveImageLimits limits;
    limits.cancel = &m_cancel;
    const QString target = SavePath + FileName;
    bool success = false;
    try {
        if (SaveImage(PicPath, SavePath, FileName, limits)) {
            success = QFileInfo::exists(target);
            if (!success)
                ImbrelLog::error(QStringLiteral("SaveImage return true, BUT FILE NOT EXISTS."));
        } else if (!m_cancel.load()) {
            // A false first answer gets a second try unless cancelled; an error raised there is
            // only logged and leaves success false.
            try {
                success = SaveImage(PicPath, SavePath, FileName, limits) && QFileInfo::exists(target);
            } catch (const std::exception&) {
                success = false;
                ImbrelLog::error(QStringLiteral("SaveImage return false"));
            }
        }
    } catch (const std::exception& e) {
        ImbrelLog::error(QStringLiteral("TPicSetDownloadThread ") + QString::fromUtf8(e.what()));
    }
    return success;
}

void PicSetDownload::publish(bool success)
{
    int running = Running;
    // Only the first call moves the report off Running; any later call returns without counting or
    // signalling.
    if (!m_report.compare_exchange_strong(running, success ? Succeeded : Failed))
        return; // written once
    Imbrel::downloadReported();
    {
        // Notified under the mutex, so a waiter that is between its check and its sleep cannot
        // miss the wake-up.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done.notify_all();
    }
    m_reported->release();
}

bool PicSetDownload::waitReported(QDeadlineTimer deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto reported = [this] { return m_report.load() != Running; };
    if (deadline.isForever()) {
        m_done.wait(lock, reported);
        return true;
    }
    // An expired deadline gives 0 ms, so the report is checked once without sleeping.
    return m_done.wait_for(lock, std::chrono::milliseconds(qMax<qint64>(0, deadline.remainingTime())), reported);
}
