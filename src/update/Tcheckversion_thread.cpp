#include "update/Tcheckversion_thread.h"

#include "platform/DataLocation.h"
#include "platform/PortalConfig.h"
#include "platform/ProgramFolder.h"
#include "ui/StatusPane.h"
#include "update/UpdateLog.h"
#include "updatecore/UpdateSignature.h"

#include <QLabel>
#include <QLoggingCategory>

Tcheckversion_thread::Tcheckversion_thread(const QString& AURL, const QString& ASavePath, const QString& FieldName,
                                           const QString& Fcn1, StatusPane* rzstspnversion1, QLabel* lbdata1,
                                           const QString& versioncn, const QString& versioncn1, QObject* parent)
    : QThread(parent), FURL(AURL), FSavePath(ASavePath), FFileName(FieldName), s_version(versioncn),
      s_version1(versioncn1), lbdata(lbdata1), rzstspnversion(rzstspnversion1), Fcn(Fcn1),
      m_programFolder(ProgramFolder::path()), m_baseUrl(PortalConfig::baseUrl()),
      m_publicKeyFile(UpdateSignature::installedKey()), m_packageManaged(!DataLocation::isProgramFolderWritable())
{
}

Tcheckversion_thread::~Tcheckversion_thread()
{
    m_cancel = true;
    wait();
}

void Tcheckversion_thread::run()
{
    VersionCheckResult result = VersionCheck::check(m_programFolder, m_baseUrl, &m_cancel, m_publicKeyFile);
    result.packageManaged = m_packageManaged;
    if (m_cancel)
        return;
    // Widgets change on the main thread only; a destroyed thread object drops the call.
    QMetaObject::invokeMethod(
        this, [this, result] { deliver(result); }, Qt::QueuedConnection);
}

void Tcheckversion_thread::deliver(const VersionCheckResult& result)
{
    m_result = result;
    m_delivered = true;
    if (!result.refusal.isEmpty())
        qCWarning(lcUpdate).noquote() << result.refusal;
    if (lbdata)
        lbdata->setVisible(result.stoneData);
    if (rzstspnversion) {
        if (result.newer) {
            QPalette palette = rzstspnversion->palette();
            palette.setColor(QPalette::WindowText, Qt::red);
            rzstspnversion->setPalette(palette);
            rzstspnversion->setCursor(Qt::PointingHandCursor);
        }
        rzstspnversion->setText(VersionCheck::paneText(result, Fcn, s_version, s_version1, s_packageTool));
        // The pane says why no newer version is offered when the portal's description was refused.
        if (!result.refusal.isEmpty())
            rzstspnversion->setToolTip(result.refusal);
    }
    Q_EMIT checked();
}
