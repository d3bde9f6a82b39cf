#pragma once

#include "platform/LanguageManager.h"
#include "updatecore/UpdateInstaller.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Updater {
class Tcheckversion_thread;
}

// The updater's only window, "Software updates": a label for the progress
// and result messages, the byte progress of the current download, and the
// two buttons "Update immediately" and "Do it later". Thin: the update itself
// is UpdateInstaller on a worker thread. The window can always be closed:
// during an update, closing cancels it and the window closes once it stopped.
class Tfrmupdate final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tfrmupdate)

public:
    // settings: where to install from and to; the language index is 0 English, 1 Chinese.
    Tfrmupdate(int languageIndex, UpdateInstaller::Settings settings, QWidget* parent = nullptr);
    ~Tfrmupdate() override;

    QLabel* lb_info = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btn_ok = nullptr;
    QPushButton* btn_cancel = nullptr;

    bool isUpdating() const;
    // A line the label shows from the start (the undoing of an earlier, unfinished install).
    void showStatus(const QString& text);

    void btn_okClick();
    void btn_cancelClick();

Q_SIGNALS:
    // The update thread ended (outcome is an UpdateInstaller::Outcome).
    void updateFinished(int outcome);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void workBegin(qint64 total);
    void work(qint64 received);
    void workEnd();
    void updateDone(int outcome, const QString& failure, bool programStarted, const QStringList& refusedFiles);
    void returnToProgram(); // "Do it later": the main program again, then the updater ends

    LanguageManager lmBrisovaManager;
    UpdateInstaller::Settings m_settings;
    QPointer<Updater::Tcheckversion_thread> m_thread;
    QString m_status;                // shown when the window appears
    int m_scale = 0;                 // progress values are bytes >> m_scale, so that they fit the bar
    bool m_closeWhenDone = false;    // closing was asked during the update: close once it has stopped
    bool m_leaving = false;          // "Do it later" was clicked
    QDeadlineTimer m_mainProgramEnd; // how long "Do it later" waits for the main program to end
    static constexpr int MainProgramEndMs = 30000;
    static constexpr int MainProgramPollMs = 100;
};

extern QPointer<Tfrmupdate> frmupdate;
