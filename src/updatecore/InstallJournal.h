#pragma once

#include <QList>
#include <QString>

// The record of an install in progress, in the program folder, so that an
// install killed half-way can be put right at the next start. Before any file
// of the program folder is renamed, the journal names it: each file moved to
// its backup, each file that was not there before, each staged ".new" copy.
// It is written through a temporary file renamed into place and flushed to
// disk, the folder's entries too. Recovery puts every backup back, removes
// every staged and new file, then the journal, then the backup folder. Every
// path is relative to the program folder and must stay inside it; a journal
// naming anything else is refused: nothing it names is touched, and it is set
// aside with its backup folder ("update-journal.damaged" and
// "backup.damaged", numbered ".1", ".2", ... when taken), so that it does
// not block every later update.
class InstallJournal
{
public:
    enum class Recovery
    {
        Nothing,  // no journal: the last install finished or never started
        Restored, // the previous files are back
        Refused,  // a damaged or hostile journal: set aside, nothing it names touched
        Failed,   // some file could not be put back, or a refused journal not set aside; it stays
    };

    explicit InstallJournal(QString programFolder); // absolute, with or without a trailing '/'

    static QString fileName(); // "update-journal.txt"
    // Where a refused journal and its backup folder are set aside: n = 0 unnumbered.
    static QString damagedName(int n);
    static QString damagedBackupName(int n);
    QString path() const;         // the journal file
    QString backupFolder() const; // where backups wait, apart from the downloads
    QString relative(const QString& absolute) const;

    void addBackup(const QString& target, const QString& backup); // absolute paths
    void addNew(const QString& target);                           // nothing was there before
    void addStaged(const QString& staged);
    // Writes the journal as it stands. False, with a reason, when it could not be written.
    bool save(QString* error = nullptr) const;
    // The install finished: the journal first, then the backups.
    void finish() const;

    // Puts the program folder back as the journal left behind describes it.
    static Recovery recover(const QString& programFolder, QString* error = nullptr);

private:
    struct Line
    {
        QString kind; // "backup", "new" or "staged"
        QString first;
        QString second;
    };

    bool inside(const QString& relative) const;
    bool setAside(QString* name) const;

    QString m_folder;
    QList<Line> m_lines;
};
