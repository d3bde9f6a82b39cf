#pragma once

#include "updatecore/UpdateInstaller.h"

#include <QThread>

#include <atomic>

namespace Updater {

// The updater's worker: runs the whole update (UpdateInstaller) off the main
// thread and reports each step through queued signals, which the window turns
// into its label text and progress bar. Owned by the window; its destructor
// asks the update to stop and waits. A stopped update puts back what it had
// installed and removes its downloads, then reports "done" as a failure.
class Tcheckversion_thread final : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tcheckversion_thread)

public:
    Tcheckversion_thread(UpdateInstaller::Settings settings, QObject* parent = nullptr);
    ~Tcheckversion_thread() override;

    QString FSavePath; // the download folder, program folder + "update/"

    // Asks the running update to stop; it ends soon after with "done".
    void cancel() { m_cancel = true; }

Q_SIGNALS:
    void downloading(int total, int n);
    void unzipping(const QString& file);
    void installing();
    void succeeded();
    void workBegin(qint64 total);
    void work(qint64 received);
    void workEnd();
    // outcome is an UpdateInstaller::Outcome; refusedFiles are the program files a build
    // without a key left out (UpdateInstaller::refusedFiles)
    void done(int outcome, const QString& failure, bool programStarted, const QStringList& refusedFiles);

protected:
    void run() override;

private:
    UpdateInstaller::Settings m_settings;
    std::atomic_bool m_cancel{false};
};

} // namespace Updater
