/*
 * Drives the updater window. The constructor builds the label, the bar and the two buttons and
 * keeps the opening text. btn_okClick starts a Tcheckversion_thread, whose queued signals set the
 * label and the bar, and updateDone turns its final outcome into a message or a close.
 * btn_cancelClick removes the download folder and, through returnToProgram, waits for the main
 * program to end before starting it again. A running m_thread is the only test of "busy": while it
 * holds, clicks are ignored, and closeEvent cancels the update and leaves the close to updateDone.
 */
#include "updater/Tfrmupdate.h"

#include "platform/Processes.h"
#include "updatecore/ProcessWait.h"
#include "updatecore/UpdateEntry.h"
#include "updater/Tcheckversion_thread.h"
#include "updater/UpdateMessages.h"
#include "updater/UpdaterLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

// Set by the constructor; as a QPointer it becomes null once the window is destroyed.
QPointer<Tfrmupdate> frmupdate;

Tfrmupdate::Tfrmupdate(int languageIndex, UpdateInstaller::Settings settings, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      lmBrisovaManager(QStringLiteral("Mui\\1033\\login"), QStringLiteral("Mui\\2052\\update")),
      m_settings(std::move(settings))
{
    frmupdate = this;
    setObjectName(QStringLiteral("frmupdate"));
    setWindowTitle(QStringLiteral("Software updates"));
    setFixedSize(362, 116);

    lb_info = new QLabel(this);
    lb_info->setObjectName(QStringLiteral("lb_info"));
    lb_info->setStyleSheet(QStringLiteral("color: blue;"));
    lb_info->setWordWrap(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    btn_ok = new QPushButton(QStringLiteral("Update immediately"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_cancel = new QPushButton(QStringLiteral("Do it later"), this);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_ok);
    buttons->addWidget(btn_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lb_info, 1);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);

    connect(btn_ok, &QPushButton::clicked, this, &Tfrmupdate::btn_okClick);
    connect(btn_cancel, &QPushButton::clicked, this, &Tfrmupdate::btn_cancelClick);

    lmBrisovaManager.setCurrentLanguageIndex(languageIndex);
    lmBrisovaManager.translateComponents(this);
    // Kept rather than put on the label now: showEvent shows m_status, so a showStatus call made
    // before show() replaces this opening text.
    m_status = UpdateMessages(languageIndex, &lmBrisovaManager).ready();

    // Centres the window on its screen's available area; skipped when there is no screen.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

Tfrmupdate::~Tfrmupdate()
{
    // m_thread is a QPointer, so this does nothing when the thread object is already gone.
    delete m_thread; // asks the update to stop where it safely can, and waits
}

bool Tfrmupdate::isUpdating() const
{
    // A finished thread object stays until the next click or the destructor, so only a running
    // thread counts as an update.
    return m_thread && m_thread->isRunning();
}

void Tfrmupdate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The text is set here rather than in the constructor so that the last showStatus before
    // showing decides it.
    lb_info->setText(m_status);
}

void Tfrmupdate::showStatus(const QString& text)
{
    m_status = text;
    lb_info->setText(text);
}

void Tfrmupdate::closeEvent(QCloseEvent* event)
{
    // Closing stops the update: it puts back what it installed and removes its downloads,
    // and the window closes when the thread reports that it has ended.
    if (isUpdating()) {
        // updateDone sees this flag and closes instead of showing the outcome; ignoring the event
        // keeps the window open until then.
        m_closeWhenDone = true;
        m_thread->cancel();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void Tfrmupdate::btn_okClick()
{
    if (isUpdating())
        return; // one update at a time
    // Frees the finished thread of an earlier click before m_thread takes a new one; waiting on a
    // finished thread returns at once.
    delete m_thread;
    btn_ok->setEnabled(false);
    btn_cancel->setEnabled(false);
    // Captured by value in each lambda below; its translator is this window's own manager, and the
    // connections end with the window because this is their context.
    const UpdateMessages messages(lmBrisovaManager.currentLanguageIndex(), &lmBrisovaManager);

    // Parented to the window and given its own copy of the settings.
    auto* thread = new Updater::Tcheckversion_thread(m_settings, this);
    m_thread = thread;
    connect(thread, &Updater::Tcheckversion_thread::downloading, this,
            [this, messages](int total, int n) { lb_info->setText(messages.downloading(total, n)); });
    connect(thread, &Updater::Tcheckversion_thread::unzipping, this,
            [this, messages](const QString& file) { lb_info->setText(messages.unzipping(file)); });
    connect(thread, &Updater::Tcheckversion_thread::installing, this,
            [this, messages] { lb_info->setText(messages.installing()); });
    // repaint draws the new text at once instead of at the next paint event.
    connect(thread, &Updater::Tcheckversion_thread::succeeded, this, [this, messages] {
        lb_info->setText(messages.succeeded());
        lb_info->repaint();
    });
    connect(thread, &Updater::Tcheckversion_thread::workBegin, this, &Tfrmupdate::workBegin);
    connect(thread, &Updater::Tcheckversion_thread::work, this, &Tfrmupdate::work);
    connect(thread, &Updater::Tcheckversion_thread::workEnd, this, &Tfrmupdate::workEnd);
    connect(thread, &Updater::Tcheckversion_thread::done, this, &Tfrmupdate::updateDone);
    // The thread object lives on this thread but emits from run(), so every connection above is
    // delivered queued, on the window's thread.
    thread->start();
}

void Tfrmupdate::btn_cancelClick()
{
    // Ignored during an update and after the first click, so the wait below is started only once.
    if (isUpdating() || m_leaving)
        return;
    // The downloads are removed; the result of the removal is not checked.
    QDir download(m_settings.programFolder + UpdateEntry::downloadFolderName());
    if (download.exists())
        download.removeRecursively();
    m_leaving = true;
    btn_ok->setEnabled(false);
    btn_cancel->setEnabled(false);
    // Opens the 30 000 ms span in which returnToProgram keeps polling for the main program to end.
    m_mainProgramEnd.setRemainingTime(MainProgramEndMs);
    returnToProgram();
}

void Tfrmupdate::returnToProgram()
{
    // The main program quit so that the update could replace it: without the
    // update it is started again, once it has ended, unless it runs again already.
    const qint64 pid = m_settings.mainProgramPid;
    // A pid of 0 or below means no usable id came with the command line. At 100 ms per poll, the
    // 30 s deadline allows about 300 rounds. Each round is a single-shot timer, so the event loop
    // keeps running between them.
    if (pid > 0 && ProcessWait::isRunning(pid)) {
        if (!m_mainProgramEnd.hasExpired()) {
            QTimer::singleShot(MainProgramPollMs, this, &Tfrmupdate::returnToProgram);
            return;
        }
        // Past the deadline the program is not started, and the window still closes below.
        qCWarning(lcUpdater) << "Varnelle has not ended; it is not started again";
    } else if (pid > 0 && m_settings.startProgram) {
        const QString program = m_settings.programFolder + Processes::executableName(QStringLiteral("Varnelle"));
        // A copy that is already running is not started a second time.
        if (!Processes::findProcessesByName(program).isEmpty())
            qCInfo(lcUpdater) << "Varnelle runs again already";
        else if (!Processes::startProgram(program, {}))
            qCWarning(lcUpdater) << "Varnelle could not be started again";
    }
    // Every branch ends here, including when the start failed.
    close();
}

void Tfrmupdate::workBegin(qint64 total)
{
    // Worked example: a total of 5368709120 bytes, shifted by 1, gives 2684354560, still above
    // 2147483647; shifted by 2 it gives 1342177280. So m_scale is 2 and each bar step stands for 4
    // bytes.
    m_scale = 0;
    while ((total >> m_scale) > std::numeric_limits<int>::max())
        ++m_scale;
    ProgressBar1->setMinimum(0);
    // A zero or negative total leaves a maximum not above 0, and work() then leaves the value
    // alone.
    ProgressBar1->setMaximum(int(total >> m_scale));
    ProgressBar1->setValue(0);
}

void Tfrmupdate::work(qint64 received)
{
    if (ProgressBar1->maximum() > 0)
        ProgressBar1->setValue(int(qMin<qint64>(received >> m_scale, ProgressBar1->maximum())));
}

void Tfrmupdate::workEnd()
{
    ProgressBar1->setValue(ProgressBar1->maximum());
}

void Tfrmupdate::updateDone(int outcome, const QString& failure, bool programStarted, const QStringList& refusedFiles)
{
    // "done" is the thread's last word; let it end, so that the window counts as idle (and may close).
    if (m_thread)
        m_thread->wait();
    // A close asked for during the update happens now, with no outcome text; updateFinished still
    // reports the outcome.
    if (m_closeWhenDone) {
        m_closeWhenDone = false;
        Q_EMIT updateFinished(outcome);
        close();
        return;
    }
    const UpdateMessages messages(lmBrisovaManager.currentLanguageIndex(), &lmBrisovaManager);
    btn_ok->setEnabled(true);
    btn_cancel->setEnabled(true);
    // Both buttons are enabled first; some cases then disable "Update immediately" again.
    switch (UpdateInstaller::Outcome(outcome)) {
    case UpdateInstaller::Outcome::UpToDate:
        lb_info->setText(messages.upToDate());
        break;
    case UpdateInstaller::Outcome::Failed:
        lb_info->setText(messages.failed(failure));
        break;
    case UpdateInstaller::Outcome::PackageManaged:
        lb_info->setText(messages.packageManaged());
        // Another attempt would end the same way, so only "Do it later" stays usable.
        btn_ok->setEnabled(false);
        break;
    case UpdateInstaller::Outcome::Installed:
        // Only the data files came: the window stays to say that the program itself is unchanged.
        if (!refusedFiles.isEmpty()) {
            QString text = messages.dataFilesOnly(refusedFiles);
            // The start-yourself line is added only when the program was not started again.
            if (!programStarted)
                text += QLatin1Char('\n') +
                        QStringLiteral("Varnelle could not be started again; please start it yourself.");
            lb_info->setText(text);
            btn_ok->setEnabled(false);
            break;
        }
        // A full install with the program running again: the signal goes out and the window
        // closes, which ends the updater.
        if (programStarted) {
            qCInfo(lcUpdater) << "Update installed; the program was started again";
            Q_EMIT updateFinished(outcome);
            close(); // the update is done: the updater ends
            return;
        }
        // The success text gets a second line asking the user to start the program by hand.
        lb_info->setText(messages.succeeded() + QLatin1Char('\n') +
                         QStringLiteral("Varnelle could not be started again; please start it yourself."));
        btn_ok->setEnabled(false);
        break;
    }
    // Reached by each outcome that keeps the window open; the two closing paths emit before they
    // return.
    Q_EMIT updateFinished(outcome);
}
