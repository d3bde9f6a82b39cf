#include "imbrel/TPicSetDownloadThread.h"

#include "imbrel/Imbrel.h"
#include "imbrel/ImbrelLog.h"
#include "imbrel/Mothe.h"

#include <QFileInfo>
#include <QSemaphore>

TPicSetDownloadThread::TPicSetDownloadThread(std::shared_ptr<ClientDataSet> Cds, const QString& PicListValue, int RowNo,
                                             const QString& TaskGuid, const QString& PicPath, const QString& SavePath,
                                             const QString& FileName, const std::atomic_bool* cancel,
                                             QSemaphore* reported)
    : ACds(std::move(Cds)), TaskGuid(TaskGuid), RowNo(RowNo), PicPath(PicPath), SavePath(SavePath), FileName(FileName),
      PicListValue(PicListValue), m_cancel(cancel), m_reported(reported)
{
    Imbrel::downloadCreated();
}

TPicSetDownloadThread::~TPicSetDownloadThread()
{
    wait();
    Imbrel::downloadDestroyed();
}

void TPicSetDownloadThread::run()
{
    SaveImageLimits limits;
    limits.cancel = m_cancel;
    const QString target = SavePath + FileName;
    bool success = false;
    try {
        if (SaveImage(PicPath, SavePath, FileName, limits)) {
            success = QFileInfo::exists(target);
            if (!success)
                ImbrelLog::error(QStringLiteral("SaveImage return true, BUT FILE NOT EXISTS."));
        } else if (!(m_cancel && m_cancel->load())) {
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
    m_report = success ? Succeeded : Failed;
    m_reported->release();
}
