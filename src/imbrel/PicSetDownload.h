#pragma once

#include "imbrel/ImbrelExport.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class QDeadlineTimer;
class QSemaphore;

// One missing picture of a set, fetched into its cache folder by a thread of
// the download pool. Its report is Running until the fetch has ended, then
// Succeeded or Failed, written once; the set's worker matches reports to
// records by RowNo. Made by the worker and shared with the pool, so either
// may let go of it first. It touches only the network and the file system.
class IMBREL_EXPORT PicSetDownload final
{
    Q_DISABLE_COPY_MOVE(PicSetDownload)

public:
    static constexpr int Running = 0;
    static constexpr int Succeeded = 100;
    static constexpr int Failed = 99;

    // reported: released once when the report is written (shared, so the
    // release never reaches a worker that has already gone).
    PicSetDownload(const QString& PicListValue, int RowNo, const QString& TaskGuid, const QString& PicPath,
                   const QString& SavePath, const QString& FileName, std::shared_ptr<QSemaphore> reported);
    ~PicSetDownload();

    // On a pool thread: fetches the picture (a second try when the first
    // fetched nothing) and returns whether the file is now there. The report
    // is written by publish(), after the pool has counted its thread free.
    bool fetch();
    void publish(bool success);

    // From any thread: a transfer in flight gives up at once, one not begun
    // never starts, and nothing more is written to disk.
    void cancel() { m_cancel = true; }
    bool cancelled() const { return m_cancel.load(); }

    int report() const { return m_report.load(); }
    // Waits until the report is written; false when the deadline passed first.
    bool waitReported(QDeadlineTimer deadline);

    const QString TaskGuid;
    const int RowNo;
    const QString PicPath;
    const QString SavePath;
    const QString FileName;
    const QString PicListValue;

private:
    std::atomic_bool m_cancel{false};
    std::atomic_int m_report{Running};
    const std::shared_ptr<QSemaphore> m_reported;
    // Standard, as the pool's: every lock and unlock in the thread sanitizer's sight.
    std::mutex m_mutex;
    std::condition_variable m_done;
};
