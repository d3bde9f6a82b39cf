/*
 * Keeps the install journal, a tab-separated list of backup, new and staged entries. Each save
 * goes through a temporary file that is flushed, renamed into place and followed by a folder sync.
 * An installer adds lines, calls save before each rename it announces, and calls finish at the
 * end. recover, run at the next start, reads a leftover journal and validates every line before
 * touching anything. It then undoes the lines newest first and calls finish; a journal that fails
 * validation is instead renamed aside together with its backup folder.
 */
#include "updatecore/InstallJournal.h"

#include "updatecore/FileReplace.h"
#include "updatecore/UpdateEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {
// The journal is first written to path() plus this suffix, then renamed over path().
const QString StagedJournalSuffix = QStringLiteral(".writing");
}

InstallJournal::InstallJournal(QString programFolder) : m_folder(std::move(programFolder))
{
    // The trailing slash lets relative() and inside() compare paths with a plain prefix test.
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

QString InstallJournal::fileName()
{
    return QStringLiteral("update-journal.txt");
}

QString InstallJournal::path() const
{
    return m_folder + fileName();
}

QString InstallJournal::backupFolder() const
{
    return m_folder + UpdateEntry::backupFolderName() + QLatin1Char('/');
}

QString InstallJournal::relative(const QString& absolute) const
{
    // A path outside the folder stays absolute. recover later refuses such a line, because
    // inside() rejects absolute paths.
    return absolute.startsWith(m_folder) ? absolute.mid(m_folder.size()) : absolute;
}

void InstallJournal::addBackup(const QString& target, const QString& backup)
{
    m_lines.append({QStringLiteral("backup"), relative(target), relative(backup)});
}

void InstallJournal::addNew(const QString& target)
{
    m_lines.append({QStringLiteral("new"), relative(target), QString()});
}

void InstallJournal::addStaged(const QString& staged)
{
    m_lines.append({QStringLiteral("staged"), relative(staged), QString()});
}

bool InstallJournal::save(QString* error) const
{
    QByteArray text;
    for (const Line& line : m_lines) {
        // Each line is the kind, a tab and the first path, plus a tab and the second path only
        // when there is one. For example: new, a tab, plugins/x.dll, then a newline.
        text += line.kind.toUtf8() + '\t' + line.first.toUtf8();
        if (!line.second.isEmpty())
            text += '\t' + line.second.toUtf8();
        text += '\n';
    }
    const QString temporary = path() + StagedJournalSuffix;
    QFile file(temporary);
    // A short write counts as a failure just like a failed open. The file is flushed before the
    // rename, so the journal in place is never empty or partial.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !FileReplace::flushToDisk(file)) {
        if (error)
            *error = QStringLiteral("%1 could not be written: %2").arg(temporary, file.errorString());
        file.close();
        QFile::remove(temporary);
        return false;
    }
    file.close();
    // When the rename fails, any earlier journal stays in place and the temporary is dropped.
    if (!FileReplace::replace(temporary, path(), error)) {
        QFile::remove(temporary);
        return false;
    }
    // The journal's new name is on the disk before the rename it announces.
    if (!FileReplace::syncFolder(m_folder)) {
        if (error)
            *error = QStringLiteral("%1 could not be written to the disk").arg(path());
        return false;
    }
    return true;
}

void InstallJournal::finish() const
{
    QFile::remove(path());
    // A journal that came back after a power cut would undo the finished
    // install without its backups: it is gone from the disk before they are.
    FileReplace::syncFolder(m_folder);
    // Runs whether or not the removal and the sync succeeded; finish reports nothing.
    QDir(backupFolder()).removeRecursively();
}

QString InstallJournal::damagedName(int n)
{
    const QString name = QStringLiteral("update-journal.damaged");
    // n = 0 gives "update-journal.damaged", and n = 2 gives "update-journal.damaged.2".
    return n == 0 ? name : name + QStringLiteral(".%1").arg(n);
}

QString InstallJournal::damagedBackupName(int n)
{
    const QString name = UpdateEntry::backupFolderName() + QStringLiteral(".damaged");
    return n == 0 ? name : name + QStringLiteral(".%1").arg(n);
}

bool InstallJournal::setAside(QString* name) const
{
    // The first number free for both, so that a journal and its backups keep one name.
    int n = 0;
    // If "update-journal.damaged" is taken, and for number 1 only the damaged backup name is
    // taken, n ends at 2 even though the journal name for 1 is free.
    while (QFileInfo::exists(m_folder + damagedName(n)) || QFileInfo::exists(m_folder + damagedBackupName(n)))
        ++n;
    // Only the journal's rename decides success. The backup folder is moved when present, and a
    // failure there is not reported.
    if (!FileReplace::replace(path(), m_folder + damagedName(n)))
        return false;
    if (QFileInfo::exists(backupFolder()))
        FileReplace::replace(m_folder + UpdateEntry::backupFolderName(), m_folder + damagedBackupName(n));
    FileReplace::syncFolder(m_folder);
    *name = damagedName(n);
    return true;
}

bool InstallJournal::inside(const QString& relative) const
{
    // Relative, clean, no way up and no drive: the path stays below the program folder.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.contains(QLatin1Char('\\')) ||
        relative.contains(QLatin1Char(':')) || QDir::cleanPath(relative) != relative ||
        relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")))
        return false;
    const QString absolute = QDir::cleanPath(m_folder + relative);
    return absolute.startsWith(m_folder) && relative != fileName();
}

InstallJournal::Recovery InstallJournal::recover(const QString& programFolder, QString* error)
{
    InstallJournal journal(programFolder);
    QFile::remove(journal.path() + StagedJournalSuffix); // never renamed into place: it names nothing done
    QFile file(journal.path());
    if (!file.exists())
        return Recovery::Nothing;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1 could not be read: %2").arg(journal.path(), file.errorString());
        return Recovery::Failed;
    }
    // Split on LF only; empty rows, such as the one after the final newline, are skipped below.
    const QList<QByteArray> rows = file.readAll().split('\n');
    file.close();
    // A journal that cannot be trusted is set aside with its backups, so that it
    // blocks no later update; nothing it names is touched.
    auto refuse = [&](const QString& why) {
        QString asideName;
        const bool aside = journal.setAside(&asideName);
        if (error) {
            *error = QStringLiteral("%1 is damaged: %2").arg(journal.path(), why);
            *error += aside
                          ? QStringLiteral("; it was set aside as %1, the files it names are unchanged").arg(asideName)
                          : QStringLiteral("; it could not be set aside");
        }
        // Refused only when the journal really was moved aside; otherwise Failed, and the journal
        // stays to be met again at the next start.
        return aside ? Recovery::Refused : Recovery::Failed;
    };
    // Everything is checked before anything is touched.
    const QString backups = UpdateEntry::backupFolderName() + QLatin1Char('/');
    for (const QByteArray& row : rows) {
        if (row.isEmpty())
            continue;
        const QStringList parts = QString::fromUtf8(row).split(QLatin1Char('\t'));
        Line line{parts.value(0), parts.value(1), parts.value(2)};
        // A backup line needs exactly three fields and a new or staged line exactly two, so a tab
        // inside a path changes the count and gets the line refused.
        const bool backup = line.kind == QLatin1String("backup") && parts.size() == 3;
        const bool single =
            (line.kind == QLatin1String("new") || line.kind == QLatin1String("staged")) && parts.size() == 2;
        if (!backup && !single)
            return refuse(QStringLiteral("unknown line \"%1\"").arg(QString::fromUtf8(row)));
        // A backup must also lie in the backup folder, so recovery never moves an arbitrary file
        // over a program file.
        if (!journal.inside(line.first) ||
            (backup && (!journal.inside(line.second) || !line.second.startsWith(backups))))
            return refuse(QStringLiteral("\"%1\" lies outside the program folder").arg(QString::fromUtf8(row)));
        // stagedPath of an empty name yields just the staged suffix, and a staged path must end
        // with it.
        if (line.kind == QLatin1String("staged") && !line.first.endsWith(UpdateEntry::stagedPath(QString())))
            return refuse(QStringLiteral("\"%1\" is not a staged file").arg(line.first));
        // Lines are kept in file order; the loop below walks them backwards.
        journal.m_lines.append(line);
    }

    // Newest first, so that a file replaced twice ends as it was at the start.
    QStringList problems;
    // Each touched folder is collected once, so each is synced once however many of its files
    // changed.
    QSet<QString> changedFolders;
    for (auto it = journal.m_lines.crbegin(); it != journal.m_lines.crend(); ++it) {
        const QString first = journal.m_folder + it->first;
        QString why;
        if (it->kind == QLatin1String("backup")) {
            const QString backup = journal.m_folder + it->second;
            // A missing backup means the rename its line announced never happened, since each line
            // is saved before its rename; the target is left alone.
            if (!QFileInfo::exists(backup))
                continue;
            if (FileReplace::replace(backup, first, &why))
                changedFolders << QFileInfo(first).absolutePath();
            else
                problems << why;
        } else if (QFileInfo(first).isFile()) {
            if (QFile::remove(first))
                changedFolders << QFileInfo(first).absolutePath();
            else
                problems << first;
        }
    }
    // What was put back is on the disk before the journal that describes it goes.
    for (const QString& folder : std::as_const(changedFolders))
        FileReplace::syncFolder(folder);
    if (!problems.isEmpty()) {
        if (error)
            *error = problems.join(QStringLiteral("; "));
        // The journal and the backups stay, so the next start can try again.
        return Recovery::Failed;
    }
    // finish removes the journal, syncs the folder and then drops the backup folder.
    journal.finish();
    return Recovery::Restored;
}
