/*
 * Runs one UpdateInstaller on this worker thread. The constructor points the installer's copied
 * settings at this object's cancel flag. run() turns each installer event into a signal of the
 * same name and emits done last, once the installer has returned. The destructor sets the flag and
 * waits for run() to end.
 */
#include "updater/Tcheckversion_thread.h"

#include "updatecore/UpdateEntry.h"

namespace Updater {

Tcheckversion_thread::Tcheckversion_thread(UpdateInstaller::Settings settings, QObject* parent)
    : QThread(parent), m_settings(std::move(settings))
{
    // The installer reads the flag through this pointer, so cancel() and the destructor reach an
    // update that is already running; m_settings lives here, so the pointer stays valid as long as
    // run() can use it.
    m_settings.cancel = &m_cancel;
    FSavePath = m_settings.programFolder + UpdateEntry::downloadFolderName() + QLatin1Char('/');
}

Tcheckversion_thread::~Tcheckversion_thread()
{
    m_cancel = true;
    // Blocks until run() has emitted done and returned.
    wait();
}

void Tcheckversion_thread::run()
{
    UpdateInstaller::Events events;
    events.downloading = [this](int total, int n) { Q_EMIT downloading(total, n); };
    events.unzipping = [this](const QString& file) { Q_EMIT unzipping(file); };
    events.installing = [this] { Q_EMIT installing(); };
    events.succeeded = [this] { Q_EMIT succeeded(); };
    events.workBegin = [this](qint64 total) { Q_EMIT workBegin(total); };
    events.work = [this](qint64 received) { Q_EMIT work(received); };
    events.workEnd = [this] { Q_EMIT workEnd(); };
    UpdateInstaller installer(m_settings, events);
    const UpdateInstaller::Outcome outcome = installer.run();
    Q_EMIT done(int(outcome), installer.failure(), installer.programStarted(), installer.refusedFiles());
}

} // namespace Updater
