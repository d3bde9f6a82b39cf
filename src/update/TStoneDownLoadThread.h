#pragma once

#include <QPointer>
#include <QThread>

#include <atomic>

class QProgressBar;

// One background download of the stone data package, with its byte progress
// on the caller's gauge (changed on the main thread only). When it ends, the
// main window installs the result (StoneDataUpdate::finishInMainWindow).
// Owned by the gauge's window; its destructor stops the download and waits.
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

// The catalogue's download of the portal's stone data package into the folder
// this program writes, with its progress on bar.
void StartStoneDataDownload(QProgressBar* bar);
