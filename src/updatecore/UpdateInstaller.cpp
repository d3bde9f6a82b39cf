#include "updatecore/UpdateInstaller.h"

#include "platform/IniFile.h"
#include "platform/Processes.h"
#include "updatecore/FileReplace.h"
#include "updatecore/ProcessWait.h"
#include "updatecore/StreamingDownload.h"
#include "updatecore/UpdateCoreLog.h"
#include "updatecore/UpdateDescription.h"
#include "updatecore/UpdateEntry.h"
#include "updatecore/UpdateSignature.h"
#include "updatecore/VersionNumber.h"
#include "updatecore/ZlibInflate.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QStorageInfo>
#include <QThread>

namespace {
const QString DescriptionPath = QStringLiteral("Varnelle/Software/update.txt");
const QString SoftwarePath = QStringLiteral("Varnelle/Software/");
const QString VersionFile = QStringLiteral("version.txt");

void removeFolder(const QString& path)
{
    QDir dir(path);
    if (dir.exists())
        dir.removeRecursively();
}

StreamingDownload::Options downloadOptions(const UpdateInstaller::Settings& settings, qint64 maxBytes, int timeMs)
{
    StreamingDownload::Options options;
    options.timeoutMs = settings.timeoutMs;
    options.maxBytes = maxBytes;
    options.minBytesPerSecond = settings.minBytesPerSecond;
    options.rateWindowMs = settings.rateWindowMs;
    options.totalTimeMs = timeMs;
    options.cancel = settings.cancel;
    return options;
}
} // namespace

UpdateInstaller::UpdateInstaller(Settings settings, Events events)
    : m_settings(std::move(settings)), m_events(std::move(events)), m_journal(m_settings.programFolder)
{
    if (!m_settings.programFolder.endsWith(QLatin1Char('/')))
        m_settings.programFolder += QLatin1Char('/');
}

QString UpdateInstaller::downloadFolder() const
{
    return m_settings.programFolder + UpdateEntry::downloadFolderName() + QLatin1Char('/');
}

UpdateInstaller::Outcome UpdateInstaller::fail(const QString& why)
{
    m_failure = why;
    qCWarning(lcUpdateCore).noquote() << "Update failed:" << why;
    return Outcome::Failed;
}

void UpdateInstaller::pause() const
{
    if (m_settings.pauseMs > 0)
        QThread::msleep(ulong(m_settings.pauseMs));
}

bool UpdateInstaller::recover()
{
    QString why;
    switch (InstallJournal::recover(m_settings.programFolder, &why)) {
    case InstallJournal::Recovery::Nothing:
        return true;
    case InstallJournal::Recovery::Restored:
        qCWarning(lcUpdateCore).noquote() << "The last update did not finish; the previous version was restored";
        if (m_events.restored)
            m_events.restored();
        return true;
    case InstallJournal::Recovery::Refused:
        // Set aside with its backups: it names nothing this update could put right.
        qCWarning(lcUpdateCore).noquote() << "The last update's journal was not used:" << why;
        return true;
    case InstallJournal::Recovery::Failed:
        break;
    }
    fail(QStringLiteral("The last update did not finish and could not be undone: %1").arg(why));
    return false;
}

bool UpdateInstaller::saveJournal()
{
    QString why;
    if (m_journal.save(&why))
        return true;
    fail(QStringLiteral("The install journal could not be written: %1").arg(why));
    return false;
}

void UpdateInstaller::renamed(const QString& from, const QString& to)
{
    // The new names are on the disk before the next step relies on them.
    const QString toFolder = QFileInfo(to).absolutePath();
    const QString fromFolder = QFileInfo(from).absolutePath();
    if (!FileReplace::syncFolder(toFolder))
        qCWarning(lcUpdateCore).noquote() << "The folder" << toFolder << "could not be flushed to the disk";
    if (fromFolder != toFolder && !FileReplace::syncFolder(fromFolder))
        qCWarning(lcUpdateCore).noquote() << "The folder" << fromFolder << "could not be flushed to the disk";
    ++m_renames;
    if (m_settings.afterRename)
        m_settings.afterRename(m_renames);
}

UpdateInstaller::Outcome UpdateInstaller::run()
{
    // What a killed install left behind is undone first, whatever the portal answers now.
    if (m_settings.programFolderWritable && !recover())
        return Outcome::Failed;
    const Outcome outcome = runSteps();
    // Nothing of a failed update stays on the disk, unless it holds a file the rollback could not restore.
    if (outcome == Outcome::Failed && !m_keepDownloads)
        removeFolder(downloadFolder());
    return outcome;
}

UpdateInstaller::Outcome UpdateInstaller::runSteps()
{
    const QString folder = m_settings.programFolder;
    if (!m_settings.programFolderWritable)
        return Outcome::PackageManaged;
    removeFolder(downloadFolder());
    if (!QDir().mkpath(downloadFolder()))
        return fail(QStringLiteral("The download folder %1 could not be created").arg(downloadFolder()));

    // The description is read in memory; only the files it lists are written.
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    const StreamingDownload::Result answer =
        StreamingDownload::get(QUrl(m_settings.baseUrl + DescriptionPath), buffer,
                               downloadOptions(m_settings, 1024 * 1024, m_settings.descriptionTimeMs));
    if (!answer.ok)
        return fail(QStringLiteral("The update description could not be fetched: %1").arg(answer.error));
    if (!verify(body))
        return Outcome::Failed;
    const UpdateDescription description = UpdateDescription::parse(body);
    const bool verified = !m_settings.publicKeyFile.isEmpty();

    m_installed = IniFile(folder + VersionFile).readString(QStringLiteral("update"), QStringLiteral("Version"));
    m_published = description.version();
    if (!VersionNumber::isNewer(m_published, m_installed)) {
        removeFolder(downloadFolder());
        return Outcome::UpToDate;
    }

    // A gap would end the list early and leave out the entries after it.
    const int gap = description.firstGap();
    if (gap > 0)
        return fail(QStringLiteral("The update list has a gap: up%1 is missing").arg(gap));
    const QStringList names = description.entries();
    for (int i = 0; i < names.size(); ++i) {
        QString reason = UpdateEntry::refusalReason(names[i]);
        if (reason.isEmpty())
            reason = UpdateEntry::clashReason(names[i], names.mid(0, i));
        if (!reason.isEmpty())
            return fail(
                QStringLiteral("The update lists \"%1\", which may not be installed (%2)").arg(names[i], reason));
    }

    // A signed description vouches for each file only through its checksum.
    if (verified) {
        const QString refusal = UpdateSignature::missingChecksum(description);
        if (!refusal.isEmpty())
            return fail(refusal);
    }
    // Without a key nothing vouches for the program's own files: only data files are installed.
    QStringList accepted;
    QStringList checksums;
    for (int n = 1; n <= names.size(); ++n) {
        if (!verified && UpdateEntry::isProgramFile(names[n - 1])) {
            m_refusedFiles << names[n - 1];
            continue;
        }
        accepted << names[n - 1];
        checksums << description.sha256(n);
    }
    if (!m_refusedFiles.isEmpty()) {
        qCWarning(lcUpdateCore).noquote()
            << "No update key: program files not installed:" << m_refusedFiles.join(QStringLiteral(", "));
        if (accepted.isEmpty())
            return fail(UpdateSignature::refusal(
                QStringLiteral("this installation holds no update key, so its program files are not replaced (%1)")
                    .arg(m_refusedFiles.join(QStringLiteral(", ")))));
    }

    // Everything is downloaded and checked before anything is installed.
    const int total = verified ? description.total() : int(accepted.size());
    for (int n = 1; n <= accepted.size(); ++n) {
        if (cancelled())
            return fail(QStringLiteral("The update was cancelled"));
        if (m_events.downloading)
            m_events.downloading(total, n);
        if (!download(accepted[n - 1], checksums[n - 1]))
            return Outcome::Failed;
    }

    // The main program handed us its id and quits; its files are replaced only after it has ended.
    if (m_settings.mainProgramPid > 0 &&
        !ProcessWait::waitForEnd(m_settings.mainProgramPid, m_settings.waitForMainProgramMs, m_settings.cancel))
        return fail(cancelled() ? QStringLiteral("The update was cancelled")
                                : QStringLiteral("Varnelle is still running. Close it and try again."));
    const QString mainProgram = folder + Processes::executableName(QStringLiteral("Varnelle"));
    if (!Processes::findProcessesByName(mainProgram).isEmpty())
        return fail(QStringLiteral("Varnelle is still running. Close it and try again."));
    if (cancelled())
        return fail(QStringLiteral("The update was cancelled"));

    if (m_events.installing)
        m_events.installing();
    pause();
    // The installed version is the signed description's; an unverified one never names it.
    if (!install(accepted, verified))
        return Outcome::Failed;

    removeFolder(downloadFolder());
    const QString older = folder + Processes::executableName(QStringLiteral("Tamsker"));
    if (QFileInfo(older).isFile())
        QFile::remove(older);

    if (m_events.succeeded)
        m_events.succeeded();
    pause();
    if (m_settings.startProgram)
        m_programStarted = Processes::startProgram(mainProgram, {});
    return Outcome::Installed;
}

bool UpdateInstaller::download(const QString& name, const QString& sha256)
{
    // ".part" keeps the package apart from any listed name (an entry "x.rar" is not its own package).
    const QString package = downloadFolder() + UpdateEntry::downloadingPackageName(name);
    const QString unpacked = downloadFolder() + name;
    // What is left of the update's share of the disk, and no more than the disk has free.
    const qint64 allowed = m_settings.maxUpdateBytes - m_downloadedBytes;
    const qint64 free = QStorageInfo(downloadFolder()).bytesAvailable(); // -1 when unknown
    const qint64 room = free >= 0 ? qMin(allowed, free) : allowed;
    const qint64 limit = qMin(m_settings.maxFileBytes, room);
    // Which limit stopped a file that grew too large, in words.
    auto refuseSize = [&] {
        if (free >= 0 && free < allowed && free < m_settings.maxFileBytes)
            return fail(QStringLiteral("Not enough free disk space for the update: %1 bytes free in %2")
                            .arg(free)
                            .arg(downloadFolder()));
        return fail(QStringLiteral("The update is larger than the %1 bytes it may take on the disk")
                        .arg(m_settings.maxUpdateBytes));
    };
    if (limit <= 0) {
        refuseSize();
        return false;
    }
    {
        QFile file(package);
        if (!file.open(QIODevice::WriteOnly)) {
            fail(QStringLiteral("%1 could not be written: %2").arg(package, file.errorString()));
            return false;
        }
        StreamingDownload::Options options = downloadOptions(m_settings, limit, m_settings.packageTimeMs);
        options.workBegin = m_events.workBegin;
        options.work = m_events.work;
        options.workEnd = m_events.workEnd;
        const StreamingDownload::Result got = StreamingDownload::get(
            QUrl(m_settings.baseUrl + SoftwarePath + UpdateEntry::packageName(name)), file, options);
        if (got.tooLarge && limit < m_settings.maxFileBytes) {
            refuseSize();
            return false;
        }
        if (!got.ok || !file.flush()) {
            fail(QStringLiteral("%1 could not be downloaded: %2").arg(name, got.ok ? file.errorString() : got.error));
            return false;
        }
    }
    const qint64 packageBytes = QFileInfo(package).size();

    if (m_events.unzipping)
        m_events.unzipping(name);
    {
        QFile in(package);
        QFile out(unpacked);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
            fail(QStringLiteral("%1 could not be unpacked: %2")
                     .arg(name, in.isOpen() ? out.errorString() : in.errorString()));
            return false;
        }
        // The checksum is taken from the content as it is unpacked.
        QCryptographicHash digest(QCryptographicHash::Sha256);
        // The package stays on the disk while it is unpacked.
        const qint64 unpackRoom = room - packageBytes;
        const ZlibInflate::Result inflated =
            ZlibInflate::inflate(in, out, qMax<qint64>(0, qMin(m_settings.maxFileBytes, unpackRoom)),
                                 sha256.isEmpty() ? nullptr : &digest, m_settings.cancel);
        if (inflated.cancelled) {
            fail(QStringLiteral("The update was cancelled"));
            return false;
        }
        if (inflated.tooLarge && unpackRoom < m_settings.maxFileBytes) {
            refuseSize();
            return false;
        }
        if (!inflated.ok || !out.flush()) {
            fail(QStringLiteral("%1 could not be unpacked: %2")
                     .arg(name, inflated.ok ? out.errorString() : inflated.error));
            return false;
        }
        if (!sha256.isEmpty() && QString::fromLatin1(digest.result().toHex()) != sha256) {
            fail(QStringLiteral("%1 does not match its SHA-256 checksum; nothing was installed").arg(name));
            return false;
        }
    }
    QFile::remove(package);
    m_downloadedBytes += QFileInfo(unpacked).size();
    return true;
}

bool UpdateInstaller::moveAside(const QString& relative, QList<Replaced>& done)
{
    const QString target = m_settings.programFolder + relative;
    const QFileInfo info(target);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (!info.isFile()) {
        fail(QStringLiteral("%1 is in the way: it is not a file").arg(relative));
        return false;
    }
    // One backup folder per replacement, so that no backup can overwrite another.
    const QString backup = m_journal.backupFolder() + QStringLiteral("%1/").arg(done.size()) + relative;
    QDir().mkpath(QFileInfo(backup).absolutePath());
    QFile::remove(backup);
    // The journal names the backup before the file leaves its place.
    m_journal.addBackup(target, backup);
    if (!saveJournal())
        return false;
    QString why;
    if (!FileReplace::replace(target, backup, &why)) {
        fail(QStringLiteral("%1 could not be replaced: %2").arg(relative, why));
        return false;
    }
    renamed(target, backup);
    done.append({target, backup});
    return true;
}

bool UpdateInstaller::replaceOne(const QString& source, const QString& relative, QList<Replaced>& done)
{
    const QString target = m_settings.programFolder + relative;
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        fail(QStringLiteral("The folder of %1 could not be created").arg(relative));
        return false;
    }
    // Write the new file beside its place first; the old one is moved aside only when that worked.
    const QString staged = UpdateEntry::stagedPath(target);
    // A replaced file keeps its permissions; the waiting updater takes the running one's.
    const QString model = relative == UpdateEntry::waitingUpdaterName() && !QFileInfo::exists(target)
                              ? m_settings.programFolder + UpdateEntry::updaterName()
                              : target;
    QString why;
    // The journal names the staged copy, and a file that was not there, before either appears.
    m_journal.addStaged(staged);
    if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink())
        m_journal.addNew(target);
    if (!saveJournal())
        return false;
    // The checked file moves beside its place when it can (same disk); otherwise it is copied there.
    QFile::remove(staged);
    if (FileReplace::replace(source, staged)) {
        const QFileInfo modelInfo(model);
        if (modelInfo.isFile())
            QFile::setPermissions(staged, modelInfo.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else if (!FileReplace::copyOver(source, staged, &why, model)) {
        fail(QStringLiteral("%1 could not be installed: %2").arg(relative, why));
        return false;
    }
    renamed(source, staged);
    // Its content is on the disk before it takes the old file's place.
    if (!FileReplace::syncFile(staged)) {
        QFile::remove(staged);
        fail(QStringLiteral("%1 could not be written to the disk").arg(relative));
        return false;
    }
    const int before = done.size();
    if (!moveAside(relative, done)) {
        QFile::remove(staged);
        return false;
    }
    if (!FileReplace::replace(staged, target, &why)) {
        QFile::remove(staged);
        fail(QStringLiteral("%1 could not be installed: %2").arg(relative, why));
        return false;
    }
    renamed(staged, target);
    if (done.size() == before)
        done.append({target, QString()}); // nothing was there: rolling back removes the new file
    return true;
}

bool UpdateInstaller::verify(const QByteArray& description)
{
    if (m_settings.publicKeyFile.isEmpty())
        return true; // a build without a key: run() installs data files only
    // Fetched under the same limits as the description itself.
    QByteArray signature;
    QBuffer buffer(&signature);
    buffer.open(QIODevice::WriteOnly);
    const StreamingDownload::Result answer = StreamingDownload::get(
        QUrl(m_settings.baseUrl + DescriptionPath + QLatin1String(UpdateSignature::SignatureSuffix)), buffer,
        downloadOptions(m_settings, 64 * 1024, m_settings.descriptionTimeMs));
    // A missing signature is an unsigned description, not a passing one.
    const QString refusal =
        UpdateSignature::check(description, answer.ok ? signature : QByteArray(), m_settings.publicKeyFile);
    if (refusal.isEmpty())
        return true;
    fail(refusal);
    return false;
}

bool UpdateInstaller::install(const QStringList& names, bool writeVersionFile)
{
    QList<Replaced> done;
    bool ok = true;
    bool adRemoved = false;
    // No journal names what a backup folder without one holds: it is left from a finished install.
    m_journal.finish();
    for (const QString& name : names) {
        if (cancelled()) {
            fail(QStringLiteral("The update was cancelled"));
            ok = false;
            break;
        }
        const QString relative = UpdateEntry::installTarget(name);
        // A new advertisement picture retires the old one.
        if (!adRemoved && relative.startsWith(QLatin1String("icon/")) && relative.endsWith(QLatin1String(".gif"))) {
            adRemoved = true;
            if (relative != QLatin1String("icon/admain.gif") && !moveAside(QStringLiteral("icon/admain.gif"), done)) {
                ok = false;
                break;
            }
        }
        if (!replaceOne(downloadFolder() + name, relative, done)) {
            ok = false;
            break;
        }
        m_installedFiles << relative;
    }
    if (ok && writeVersionFile && !writeVersion(done))
        ok = false;
    if (!ok) {
        const QString problems = rollBack(done);
        m_installedFiles.clear();
        if (!problems.isEmpty()) {
            // The journal stays: the next start tries again to put everything back.
            m_failure += QStringLiteral(". Not every file could be put back: ") + problems;
            m_keepDownloads = true;
        } else {
            m_journal.finish();
        }
        qCWarning(lcUpdateCore).noquote() << "Update rolled back:" << m_failure;
        return false;
    }
    // Every file and the version are in place: the journal goes, then the backups.
    m_journal.finish();
    return true;
}

bool UpdateInstaller::writeVersion(QList<Replaced>& done)
{
    const QString target = m_settings.programFolder + VersionFile;
    const QString staged = UpdateEntry::stagedPath(target);
    m_journal.addStaged(staged);
    if (!QFileInfo::exists(target))
        m_journal.addNew(target);
    if (!saveJournal())
        return false;
    QFile::remove(staged);
    if (QFileInfo(target).isFile() && !QFile::copy(target, staged)) {
        fail(QStringLiteral("%1 could not be written").arg(VersionFile));
        return false;
    }
    IniFile version(staged);
    QString why;
    if (!version.writeString(QStringLiteral("update"), QStringLiteral("Version"), m_published) ||
        !FileReplace::syncFile(staged)) {
        QFile::remove(staged);
        fail(QStringLiteral("%1 could not be written").arg(VersionFile));
        return false;
    }
    // The old version waits in the backups like every replaced file.
    if (!moveAside(VersionFile, done)) {
        QFile::remove(staged);
        return false;
    }
    if (!FileReplace::replace(staged, target, &why)) {
        QFile::remove(staged);
        fail(QStringLiteral("%1 could not be written %2").arg(VersionFile, why));
        return false;
    }
    renamed(staged, target);
    return true;
}

QString UpdateInstaller::rollBack(const QList<Replaced>& done)
{
    QStringList problems;
    QSet<QString> folders;
    // Newest first, so that a file replaced twice ends as it was at the start.
    for (auto it = done.crbegin(); it != done.crend(); ++it) {
        QString why;
        folders << QFileInfo(it->target).absolutePath();
        if (it->backup.isEmpty()) {
            if (QFileInfo::exists(it->target) && !QFile::remove(it->target))
                problems << it->target;
        } else if (QFileInfo::exists(it->backup) && !FileReplace::replace(it->backup, it->target, &why)) {
            problems << why;
        }
    }
    // Put back on the disk before the journal that could redo it goes.
    for (const QString& folder : std::as_const(folders))
        FileReplace::syncFolder(folder);
    return problems.join(QStringLiteral("; "));
}
