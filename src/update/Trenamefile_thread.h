#pragma once

#include <QThread>

// Puts a new updater in place at the main program's start: the updater
// cannot replace its own executable, so it leaves the new one as "update1";
// this renames it over "update" in one step (never delete-then-rename, so
// there is always a working updater). Owned by the main window, which waits
// for it when it closes.
class Trenamefile_thread final : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Trenamefile_thread)

public:
    explicit Trenamefile_thread(QObject* parent = nullptr);
    ~Trenamefile_thread() override;

    // The swap itself, in the given program folder (with a trailing '/').
    // True when a waiting updater was put in place.
    static bool swapWaitingUpdater(const QString& programFolder);

protected:
    void run() override;

private:
    QString m_programFolder;
};
