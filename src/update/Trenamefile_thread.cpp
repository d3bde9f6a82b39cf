#include "update/Trenamefile_thread.h"

#include "platform/ProgramFolder.h"
#include "update/UpdateLog.h"
#include "updatecore/FileReplace.h"
#include "updatecore/UpdateEntry.h"

#include <QFileInfo>
#include <QLoggingCategory>

Trenamefile_thread::Trenamefile_thread(QObject* parent) : QThread(parent), m_programFolder(ProgramFolder::path()) {}

Trenamefile_thread::~Trenamefile_thread()
{
    wait();
}

bool Trenamefile_thread::swapWaitingUpdater(const QString& programFolder)
{
    const QString waiting = programFolder + UpdateEntry::waitingUpdaterName();
    if (!QFileInfo(waiting).isFile())
        return false;
    QString why;
    if (!FileReplace::replace(waiting, programFolder + UpdateEntry::updaterName(), &why)) {
        qCWarning(lcUpdate).noquote() << "The new updater could not be put in place:" << why;
        return false;
    }
    return true;
}

void Trenamefile_thread::run()
{
    swapWaitingUpdater(m_programFolder);
}
