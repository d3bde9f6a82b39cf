#pragma once

#include "imbrel/ImbrelExport.h"

#include <QThread>

#include <atomic>

class PicSetDownloadPool;

// One long-lived thread of the picture download pool: fetches the pool's
// downloads one after another until the pool ends it. The network manager of
// the thread (HttpClient's, kept for the thread's life) keeps its connection
// to the portal open between pictures.
class IMBREL_EXPORT TPicSetDownloadThread final : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPicSetDownloadThread)

public:
    explicit TPicSetDownloadThread(PicSetDownloadPool& pool);
    ~TPicSetDownloadThread() override;

    // Set by the pool under its lock: the thread ends at its next download.
    void retire() { m_retired = true; }
    bool retired() const { return m_retired.load(); }

protected:
    void run() override;

private:
    PicSetDownloadPool& m_pool;
    std::atomic_bool m_retired{false};
};
