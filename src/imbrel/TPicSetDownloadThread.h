#pragma once

#include "imbrel/ImbrelExport.h"

#include <QThread>

#include <atomic>
#include <memory>

class ClientDataSet;
class QSemaphore;

// Fetches one missing picture of a set into its cache folder and reports:
// report() is 0 while running, then 100 for success or 99 for failure. Made
// and released by the set's worker, on the worker's thread; it touches only
// the network and the file system.
class IMBREL_EXPORT TPicSetDownloadThread final : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPicSetDownloadThread)

public:
    static constexpr int Running = 0;
    static constexpr int Succeeded = 100;
    static constexpr int Failed = 99;

    // cancel: set when the set ends, so a transfer in flight gives up at once.
    // reported: released once when the report is written.
    TPicSetDownloadThread(std::shared_ptr<ClientDataSet> Cds, const QString& PicListValue, int RowNo,
                          const QString& TaskGuid, const QString& PicPath, const QString& SavePath,
                          const QString& FileName, const std::atomic_bool* cancel, QSemaphore* reported);
    ~TPicSetDownloadThread() override;

    int report() const { return m_report.load(); }

    // Kept as given; the worker matches reports to records by RowNo.
    const std::shared_ptr<ClientDataSet> ACds;
    const QString TaskGuid;
    const int RowNo;
    const QString PicPath;
    const QString SavePath;
    const QString FileName;
    const QString PicListValue;

protected:
    void run() override;

private:
    const std::atomic_bool* m_cancel;
    QSemaphore* m_reported;
    std::atomic_int m_report{Running};
};
