#pragma once

#include <QPointer>
#include <QThread>

#include <atomic>

class QProgressBar;

// One background download of the stone data package, with its byte progress
// on the caller's gauge (changed on the main thread only). When it ends, the
// main window installs the result (StoneDataUpdate::finishInMainWindow).
// Started by StartStoneDownLoad(), it deletes itself when it ends; closing the
// gauge's window cancels it, and the end of the program stops and joins it
// within a bound (StopStoneDownloads()). Its destructor cancels and waits.
class TStoneDownLoadThread final : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TStoneDownLoadThread)

public:
    TStoneDownLoadThread(QProgressBar* Bar, const QString& Url, const QString& SavePath, const QString& SaveFileName,
                         QObject* parent = nullptr);
    ~TStoneDownLoadThread() override;

    QPointer<QProgressBar> ABar;
    QString AUrl;
    QString ASavePath;     // the program folder
    QString ASaveFileName; // "Stone", kept for the record
    std::atomic<qint64> ADataCount{0};

    // Asks the download, the unpacking's end and the catalogue check to stop; the thread then ends soon.
    void cancel() { m_cancel = true; }

protected:
    void run() override;

private:
    void SetBarProI(qint64 I);
    void SetBarPro();

    std::atomic_bool m_cancel{false};
    int m_scale = 0;
};

// Starts the download and returns at once; the caller keeps no reference.
void StartStoneDownLoad(QProgressBar* Bar, const QString& Url, const QString& SavePath, const QString& SaveFileName);

// The end of the program: cancels the stone data downloads still running and
// joins them, waiting at most waitMs in all. True when none is left.
bool StopStoneDownloads(int waitMs);

// The catalogue's download of the portal's stone data package into the folder
// this program writes, with its progress on bar.
void StartStoneDataDownload(QProgressBar* bar);
