#pragma once

#include "imbrel/ImageUtil.h"
#include "imbrel/ImbrelExport.h"

#include <QSemaphore>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <atomic>
#include <deque>
#include <memory>

class ClientDataSet;
class PicSetDownload;

// The worker of one picture set. It adds a picture column Field + "_Pic" per
// picture-reference field to the working copy, decides for every record where
// each picture lives (the "picture" or "country" cache folder, or a local path
// inside them), has the missing ones fetched by the download pool's threads
// (PicSetDownloadPool), and stores each
// picture's JPEG bytes into the copy, in three passes:
//   1. local paths are stored, missing files start their download;
//   2. each reported download fills its record (the no-photo picture on failure);
//   3. every column still empty gets its file or the no-photo picture.
// Every access to the copy happens under Imbrel::ACS; decoding and waiting do
// not. requestStop() ends the run at the next check (between pictures of the
// first pass, during the wait); its downloads still queued are withdrawn and
// those in flight cancelled and waited for before the run ends, so no
// download of the set outlives it. When the run has ended, *ThreadEnd is true.
// The owner connects finished() and starts the thread; it is released with
// deleteLater after its end notification.
class IMBREL_EXPORT TPicSetThread final : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPicSetThread)

public:
    // Downloads of one set outstanding at a time; the rest wait in the set.
    static constexpr int PoolSize = 100;

    TPicSetThread(std::shared_ptr<ClientDataSet> Cds, const QString& UrlField, bool Online,
                  std::shared_ptr<std::atomic_bool> ThreadEnd, QObject* parent = nullptr);
    ~TPicSetThread() override;

    void requestStop();
    bool stopRequested() const { return m_stop.load(); }

    const QString TaskGuid; // "{XXXXXXXX-XXXX-...}", made on creation
    int failedDownloads() const { return li_flg.load(); }
    int startedDownloads() const { return m_started.load(); }

Q_SIGNALS:
    // A download has been served into the working copy (sent from the worker
    // thread; the coordinator receives it queued on the main thread).
    // Pictures found in the caches come with the first delivery as before.
    void pictureStored();

protected:
    void run() override;

private:
    // Where one picture lives.
    struct Place
    {
        QString PicPath;  // portal path; empty when none can be composed
        QString SavePath; // cache folder, with a trailing '/'
        QString FileName;
        bool refused = false; // the reference would leave the cache folder
    };
    struct Download
    {
        QString field;
        int row = 0;
        Place place;
    };
    class Stopped
    {
    };

    Place derivePlace(const QString& field, const QString& text) const;
    QString folderOf(const QString& field) const;
    bool isLocalPicturePath(const QString& text, QString* cleaned) const;
    JpegPicture pictureOrNoPhoto(const QString& path, const QString& folder) const;
    QString columnText(int row, int column) const;
    bool columnEmpty(int row, int column) const;
    void store(int row, int column, const QByteArray& value, const QString& noteText);
    void moveTo(int row);
    void checkStop() const;

    void firstPass();
    void waitForDownloads();
    void finalPass();
    void queueDownload(const Download& download);
    void startDownload(int slot, const Download& download);
    void serveReport(int slot);
    void serveSharers(int servedRow, const QString& target);
    void releaseSlot(int slot);
    void releaseAllSlots();

    std::shared_ptr<ClientDataSet> ACds; // the working copy
    const QString AUrlField;
    const bool AOnline;
    const std::shared_ptr<std::atomic_bool> AThreadEnd;
    std::atomic_int li_flg{0};
    std::atomic_int m_started{0};
    std::atomic_bool m_stop{false};
    std::atomic_bool m_cancelDownloads{false}; // the no-photo fetch of the first pass
    const QString m_programFolder;             // taken on creation, on the main thread

    // State of the run, used on the worker's thread only.
    QStringList PicList;
    QVector<int> m_sourceColumns;
    QVector<int> m_pictureColumns;
    QVector<std::shared_ptr<PicSetDownload>> ThreadPool; // the set's outstanding downloads
    QVector<bool> m_lateLogged;
    std::atomic_int ThreadCount{0};
    std::deque<Download> m_waiting;              // beyond the pool: started as slots free up
    QSet<QString> m_fetching;                    // files whose download was started or queued in this set
    const std::shared_ptr<QSemaphore> m_reports; // one release per download report
};
